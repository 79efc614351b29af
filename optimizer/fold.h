// FOLDEXPR: constant folding, algebraic simplification and the increment
// rewrite, in one scan over the chunk.
#pragma once

#include <cstdint>

#include "optimizer/chunk.h"

namespace vek::optimizer {

struct FoldTables {
  static constexpr int kStack = 64;  // at most kStack − 1 entries are used
  static constexpr int16_t kComputed = -1;
  // Each entry: the position of a simple operand, or kComputed.
  int16_t stack[kStack];
  int depth = 0;
  // Positions of the last three instructions passed, oldest first; 0 is none.
  int history[3];
};

void fold(Chunk& c, FoldTables& t);

// The value of a binary operator over two words, as the machine computes
// it; false for a division by zero.
bool evaluate(vcode::Op op, uint16_t a, uint16_t b, uint16_t& result);

}  // namespace vek::optimizer
