#include "optimizer/reader.h"

#include "optimizer/errors.h"

namespace vek::optimizer {

using namespace vcode;

namespace {
constexpr int kOpcodeLimit = 8186;  // chunk length after an opcode byte that is refused
bool is(int byte, Op o) { return byte == kTable[o].code; }
}  // namespace

bool Reader::read(Chunk& c) {
  c.length = 0;
  c.lowest_label = kNoLabel;
  int op = opcode();
  while (op >= 0 && !is(op, HDR) && !is(op, MHDR)) {
    append(c, static_cast<uint8_t>(op), false);
    op = opcode();
  }
  if (op < 0) return false;
  while (op >= 0 && !is(op, END) && !is(op, ENDM)) {
    append(c, static_cast<uint8_t>(op), true);
    op = opcode();
  }
  if (op < 0) fail("unexpected end of procedure");
  append(c, static_cast<uint8_t>(op), true);
  return true;
}

// The next opcode byte, or −1 at the end of the input.
int Reader::opcode() {
  int c = in_.get();
  if (c < 0 && in_.failed()) fail("file read error");
  if (first_) {
    if (c != kMagic) fail("magic match failed");
    first_ = false;
  }
  if (c < 0) return -1;
  // Without a valid opcode the length rule cannot find the next instruction.
  if (!valid(static_cast<uint8_t>(c))) fail("illegal opcode");
  return c;
}

uint8_t Reader::byte(bool in_procedure) {
  int c = in_.get();
  if (c < 0) {
    if (in_.failed()) fail("file read error");
    fail(in_procedure ? "unexpected end of procedure" : "unexpected end of input");
  }
  return static_cast<uint8_t>(c);
}

uint16_t Reader::word(bool in_procedure) {
  uint8_t lo = byte(in_procedure);
  return static_cast<uint16_t>(lo | byte(in_procedure) << 8);
}

void Reader::append(Chunk& c, uint8_t op, bool in_procedure) {
  c.bytes[c.length++] = op;
  if (c.length >= kOpcodeLimit) fail("procedure too big");
  Layout l = layout(op);
  uint16_t last = 0;
  if (l.words >= 1) {
    last = word(in_procedure);
    c.put_word(c.length, last);
    c.length += 2;
    if (is(op, CLAB) && last < c.lowest_label) c.lowest_label = last;
  }
  if (l.words == 2) {
    if (is(op, INIT) && last != kVersion) fail("unsupported Vcode version", last);
    last = word(in_procedure);
    c.put_word(c.length, last);
    c.length += 2;
  }
  if (l.count_word >= 0) {
    if (c.length + last >= kChunkSize) fail("procedure too big");
    for (uint16_t i = 0; i < last; ++i) c.bytes[c.length++] = byte(in_procedure);
  }
}

}  // namespace vek::optimizer
