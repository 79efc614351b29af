// Reads the Vcode program instruction by instruction with the shared
// reader, counting the input position that messages show. In pass 1 every
// byte read is also copied to the temporary file.
#pragma once

#include <cstdint>
#include <optional>

#include "vcode/reader.h"
#include "vcode/vcode.h"

namespace vek::codegen {

struct Instruction {
  uint8_t byte = 0;    // the opcode byte
  uint8_t number = 0;  // its instruction number
  uint16_t a = 0, b = 0;
  uint16_t count = 0;                             // bytes of the string operand
  char bytes[vcode::kCodegenStringMax + 1] = {};  // the string operand with a NUL appended
};

class Reader {
 public:
  // Reads `in`; every byte read goes to `copy` as well (pass 1), or, for a
  // negative copy, nowhere.
  void begin(int in, int copy = -1);
  // The copy's last bytes ("file write error").
  void flush_copy();
  uint64_t position() const { return in_ ? in_->position() + (pushed_ ? 1 : 0) : 0; }

  // The next opcode byte (a pushed-back one first), or -1 at the end.
  int opcode();
  // A byte read ahead is read again, but stays counted.
  void push_back(int c);
  // A word that must be there ("unexpected end of input").
  uint16_t word();
  // The operands of the instruction whose opcode byte has been read, by the
  // length rule ("invalid opcode", "string too long").
  void operands(uint8_t byte, Instruction& insn);
  // The next instruction, read ahead and held until it is read again or
  // dropped; null at the end of the input.
  const Instruction* peek();
  void drop() { held_state_ = Held::None; }

 private:
  // Whatever cut the input short: a copy that failed, or the end.
  [[noreturn]] void cut();

  std::optional<vcode::Reader> in_;
  std::optional<vcode::Writer> copy_;
  bool pushed_ = false;
  enum class Held : uint8_t { None, Ahead, Opcode } held_state_ = Held::None;
  Instruction held_;
};

}  // namespace vek::codegen
