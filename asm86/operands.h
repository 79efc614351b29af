// Instruction operands: registers, numbers, addresses of symbols, direct
// memory at a symbol and bracketed memory, each optionally followed by
// + number.
#pragma once

#include <cstdint>
#include <string_view>

#include "asm86/state.h"

namespace vek::asm86 {

enum class Kind : uint8_t {
  Register,
  SegmentRegister,
  Immediate,  // a number
  Offset,     // offset name or @name: the address as an immediate
  Direct,     // name: the memory word at the address
  Memory,     // [base], [base±d]
};

struct Operand {
  Kind kind = Kind::Immediate;
  uint8_t reg = 0;            // register number; r/m code of a memory operand
  bool byte = false;          // a byte register
  int32_t value = 0;          // number; address, or its addend while `symbol` waits; displacement
  int symbol = -1;            // the undefined symbol an address waits for
  bool displaced = false;     // memory: a displacement is encoded
  bool displaceable = false;  // memory: the form takes a displacement
  bool letter = false;        // written starting with a letter
  std::string_view text;      // as written, for messages

  // Memory: 0 without displacement, 1 with a byte, 2 with a word.
  uint8_t mod() const {
    if (!displaced) return 0;
    int16_t d = static_cast<int16_t>(value);
    return d >= -128 && d <= 127 ? 1 : 2;
  }
};

Operand parse_operand(Assembly& a);
// offset name or @name, with its + number; false (nothing consumed) when
// the next token starts neither.
bool parse_offset(Assembly& a, Operand& o);

}  // namespace vek::asm86
