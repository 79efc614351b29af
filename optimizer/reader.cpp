#include "optimizer/reader.h"

#include "optimizer/errors.h"
#include "vcode/vcode.h"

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
  // Tested before the end of input, so an empty input fails the magic match too.
  if (first_) {
    if (c != kMagic) fail("magic match failed");
    first_ = false;
  }
  if (c < 0) return -1;
  // Without a valid opcode the length rule cannot find the next instruction.
  if (!valid(static_cast<uint8_t>(c))) fail("illegal opcode");
  return c;
}

// A word or byte string that the input does not hold in full.
void Reader::check(vcode::Status s, bool in_procedure) {
  if (s == vcode::Status::Ok) return;
  if (in_.failed()) fail("file read error");
  fail(in_procedure ? "unexpected end of procedure" : "unexpected end of input");
}

// The opcode byte and its words are stored as the writer encodes them; the
// version of INIT is checked before its second word is read.
void Reader::append(Chunk& c, uint8_t op, bool in_procedure) {
  int at = c.length;
  c.bytes[c.length++] = op;
  if (c.length >= kOpcodeLimit) fail("procedure too big");
  Head h{op};
  check(in_.operand(h, 0), in_procedure);
  if (h.is(CLAB) && h.a < c.lowest_label) c.lowest_label = h.a;
  if (h.is(INIT) && h.a != kVersion) fail("unsupported Vcode version", h.a);
  check(in_.operand(h, 1), in_procedure);
  c.length = at + static_cast<int>(encode(h, c.bytes + at));
  int n = byte_count(h);
  if (n < 0) return;
  if (c.length + n >= kChunkSize) fail("procedure too big");
  check(in_.bytes(c.bytes + c.length, static_cast<size_t>(n)), in_procedure);
  c.length += n;
}

}  // namespace vek::optimizer
