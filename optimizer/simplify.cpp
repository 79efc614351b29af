#include "optimizer/simplify.h"

namespace vek::optimizer {

using enum vcode::Op;
using enum Side;
using enum Rewrite;

// DIV by -1 negates, but UDIV has no such row: there the word is 65535.
const Rule kRules[] = {
    {MUL, Either, 0, true, Constant, 0},
    {MUL, A, 1, false, Keep},
    {MUL, B, 1, false, Keep},
    {MUL, A, -1, false, Unary, 0, NEG},
    {MUL, B, -1, false, Unary, 0, NEG},
    {UMUL, Either, 0, true, Constant, 0},
    {UMUL, A, 1, false, Keep},
    {UMUL, B, 1, false, Keep},
    {DIV, A, 0, true, Constant, 0},
    {DIV, B, 0, false, DivideByZero},
    {DIV, B, 1, false, Keep},
    {DIV, B, -1, false, Unary, 0, NEG},
    {UDIV, A, 0, true, Constant, 0},
    {UDIV, B, 0, false, DivideByZero},
    {UDIV, B, 1, false, Keep},
    {MOD, A, 0, true, Constant, 0},
    {MOD, B, 0, false, DivideByZero},
    {MOD, B, 1, true, Constant, 0},
    {ADD, A, 0, false, Keep},
    {ADD, B, 0, false, Keep},
    {SUB, A, 0, false, Unary, 0, NEG},
    {SUB, B, 0, false, Keep},
    {BAND, Either, 0, true, Constant, 0},
    {BAND, A, -1, false, Keep},
    {BAND, B, -1, false, Keep},
    {BOR, Either, -1, true, Constant, -1},
    {BOR, A, 0, false, Keep},
    {BOR, B, 0, false, Keep},
    {BXOR, A, -1, false, Unary, 0, BNOT},
    {BXOR, B, -1, false, Unary, 0, BNOT},
    {BSHL, A, 0, true, Constant, 0},
    {BSHL, B, 0, false, Keep},
    {BSHR, A, 0, true, Constant, 0},
    {BSHR, B, 0, false, Keep},
};
// Taken from the array, so a new row needs no other change.
const int kRuleCount = sizeof kRules / sizeof kRules[0];

}  // namespace vek::optimizer
