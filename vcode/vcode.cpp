/*
 * Finds table rows by opcode byte or name and works out encoded lengths from the layout of the
 * opcode byte.
 */
#include "vcode/vcode.h"

namespace vek::vcode {

const OpInfo* info(uint8_t byte) { return valid(byte) ? &kTable[number(byte)] : nullptr; }

int lookup(std::string_view name) {
  for (int i = 0; i < kCount; ++i)
    if (name == kTable[i].name) return i;
  return -1;
}

const char* operand_letters(Operands kind) {
  switch (kind) {
    case Operands::None: return "";
    case Operands::N: return "N";
    case Operands::NN: return "NN";
    case Operands::NB: return "NB";
    case Operands::NNB: return "NNB";
  }
  return "";
}

size_t encoded_size(const uint8_t* p) {
  Layout l = layout(p[0]);
  size_t n = 1 + 2u * l.words;
  if (l.count_word >= 0) {
    // For D1 05 00 02 01 the count is at p + 3: 0x0102, so 5 + 258 = 263 bytes.
    const uint8_t* count = p + 1 + 2 * l.count_word;
    n += static_cast<size_t>(count[0] | count[1] << 8);
  }
  return n;
}

// Counts the bytes held, not the count word.
size_t Insn::size() const {
  Layout l = layout(op);
  return 1 + 2u * l.words + (l.count_word >= 0 ? bytes.size() : 0);
}

}  // namespace vek::vcode
