// The operator table of the expression runs: rank (1 binds tightest) and
// the opcode that computes the same value with the operands exchanged.
#pragma once

#include <cstdint>

#include "vcode/vcode.h"

namespace vek::optimizer {

inline constexpr int kNoSwap = -1;

struct Operator {
  uint8_t rank;
  vcode::Op op;
  int swapped;  // an Op, or kNoSwap when the operands may not be exchanged
};

extern const Operator kOperators[26];

// The row of an instruction number, or nullptr when it has no rank.
const Operator* find_operator(int op);

}  // namespace vek::optimizer
