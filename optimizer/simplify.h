// The algebraic simplifications of a binary operator with one constant
// operand, tried in table order; the first rule whose condition holds wins.
#pragma once

#include <cstdint>

#include "vcode/vcode.h"

namespace vek::optimizer {

// Which operand must be the constant: the left (A), the right (B), or either.
enum class Side : uint8_t { A, B, Either };

enum class Rewrite : uint8_t {
  Constant,      // A becomes NUM `constant`, B and the operator become GLUE
  Keep,          // the constant and the operator become GLUE; the other operand is the result
  Unary,         // the constant becomes GLUE, the operator becomes `unary`
  DivideByZero,  // fails
};

struct Rule {
  vcode::Op op;
  Side side;
  int16_t value;  // the constant's value
  bool x_simple;  // the other operand must be a simple operand
  Rewrite rewrite;
  int16_t constant = 0;
  vcode::Op unary = vcode::GLUE;
};

extern const Rule kRules[];
extern const int kRuleCount;

}  // namespace vek::optimizer
