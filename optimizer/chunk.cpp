/*
 * Measures an encoded instruction from its opcode's layout and blanks out byte ranges.
 */
#include "optimizer/chunk.h"

#include <cstring>

namespace vek::optimizer {

int Chunk::size(int p) const {
  vcode::Layout l = vcode::layout(bytes[p]);
  int n = 1 + 2 * l.words;
  // The count word gives the number of bytes after the operand words.
  if (l.count_word >= 0) n += word_at(p + 1 + 2 * l.count_word);
  return n;
}

void Chunk::glue(int p, int n) { std::memset(bytes + p, vcode::kTable[vcode::GLUE].code, n); }

}  // namespace vek::optimizer
