// Instruction statements: operands parsed by class, the bytes built in a
// small buffer and emitted only when the whole instruction is sound.
#pragma once

#include <cstdint>

#include "asm86/mnemonics.h"
#include "asm86/operands.h"
#include "asm86/state.h"

namespace vek::asm86 {

// The bytes of one instruction or data item, with the reference (if any)
// to a symbol that is not yet defined.
class Code {
 public:
  explicit Code(Assembly& a) : a_(a) {}

  void byte(unsigned b) { bytes_[length_++] = static_cast<uint8_t>(b); }
  void word(unsigned w) {
    byte(w & 0xFF);
    byte(w >> 8 & 0xFF);
  }
  // The address of an Offset or Direct operand, as a word.
  void address(const Operand& o);
  // The distance from the end of the instruction (this field being its
  // last) to the operand's address; a byte when `one_byte`.
  void relative(const Operand& o, bool one_byte);
  // Emits the bytes into the text image and records the reference.
  void commit();

 private:
  void wait_for(const Operand& o, Ref kind, uint16_t addend);

  Assembly& a_;
  uint8_t bytes_[8];
  int length_ = 0;
  int ref_at_ = -1;
  int ref_symbol_ = -1;
  Ref ref_kind_ = Ref::Absolute;
  uint16_t ref_addend_ = 0;
};

// Assembles an instruction statement whose mnemonic has been read.
void assemble_instruction(Assembly& a, const Mnemonic& m);

}  // namespace vek::asm86
