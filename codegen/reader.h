// Reads the Vcode program instruction by instruction, by the length rule of
// the shared decoder, counting the input position that messages show. In
// pass 1 every byte read is also copied to the temporary file.
#pragma once

#include <cstdint>

#include "runtime/classlib/viostream.h"

namespace vek::codegen {

struct Instruction {
  static constexpr uint16_t kMaxBytes = 515;  // string operands, NUL not counted

  uint8_t byte = 0;    // the opcode byte
  uint8_t number = 0;  // its instruction number
  uint16_t a = 0, b = 0;
  uint16_t count = 0;              // bytes of the string operand
  char bytes[kMaxBytes + 1] = {};  // the string operand with a NUL appended
};

class Reader {
 public:
  // `copy` receives every byte read (pass 1), or is null.
  void begin(io::Stream* in, io::Stream* copy) {
    in_ = in;
    copy_ = copy;
    position_ = 0;
    pushback_ = -1;
  }
  uint64_t position() const { return position_; }

  // The next opcode byte (a pushed-back one first), or -1 at the end.
  int opcode() {
    if (pushback_ >= 0) {
      int c = pushback_;
      pushback_ = -1;
      return c;
    }
    return get();
  }
  void push_back(int c) { pushback_ = c; }
  // A word that must be there ("unexpected end of input").
  uint16_t word();
  // The operands of the instruction whose opcode byte has been read, by the
  // length rule ("invalid opcode", "string too long").
  void operands(uint8_t byte, Instruction& insn);

 private:
  int get() {
    int c = in_->readc();
    if (c < 0) return -1;
    ++position_;
    if (copy_ && copy_->writec(c) < 0) fail_write();
    return c;
  }
  [[noreturn]] static void fail_write();

  io::Stream* in_ = nullptr;
  io::Stream* copy_ = nullptr;
  uint64_t position_ = 0;
  int pushback_ = -1;
};

}  // namespace vek::codegen
