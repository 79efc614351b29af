#include "codegen/reader.h"

#include "codegen/messages.h"
#include "vcode/vcode.h"

namespace vek::codegen {

uint16_t Reader::word() {
  int lo = get();
  int hi = lo < 0 ? -1 : get();
  if (hi < 0) fail(Message::UnexpectedEnd);
  return static_cast<uint16_t>(lo | hi << 8);
}

void Reader::operands(uint8_t byte, Instruction& insn) {
  if (!vcode::valid(byte)) fail(Message::InvalidOpcode);
  insn.byte = byte;
  insn.number = vcode::number(byte);
  insn.a = insn.b = insn.count = 0;
  vcode::Layout l = vcode::layout(byte);
  if (l.words >= 1) insn.a = word();
  if (l.words == 2) insn.b = word();
  if (l.count_word >= 0) {
    uint16_t n = l.count_word == 0 ? insn.a : insn.b;
    if (n > Instruction::kMaxBytes) fail(Message::StringTooLong);
    for (uint16_t i = 0; i < n; ++i) {
      int c = get();
      if (c < 0) fail(Message::UnexpectedEnd);
      insn.bytes[i] = static_cast<char>(c);
    }
    insn.count = n;
  }
  insn.bytes[insn.count] = '\0';
}

void Reader::fail_write() { fail(Message::FileWriteError); }

}  // namespace vek::codegen
