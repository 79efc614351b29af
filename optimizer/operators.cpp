/*
 * Holds the expression operators' ranks and exchanged forms and finds a row by linear search.
 */
#include "optimizer/operators.h"

namespace vek::optimizer {

using namespace vcode;

// a LESS b equals b GRTR a, so these two name each other; ADD names itself, and SUB has no
// counterpart.
const Operator kOperators[26] = {
    {1, NORM, kNoSwap}, {1, NORMB, NORMB}, {1, DEREF, kNoSwap}, {1, DREFB, kNoSwap}, {2, MUL, MUL},
    {2, UMUL, UMUL},    {2, DIV, kNoSwap}, {2, UDIV, kNoSwap},  {2, MOD, kNoSwap},   {3, ADD, ADD},
    {3, SUB, kNoSwap},  {4, BAND, BAND},   {4, BOR, BOR},       {4, BXOR, BXOR},     {4, BSHL, kNoSwap},
    {4, BSHR, kNoSwap}, {5, EQU, EQU},     {5, NEQU, NEQU},     {6, LESS, GRTR},     {6, GRTR, LESS},
    {6, LTEQ, GTEQ},    {6, GTEQ, LTEQ},   {6, ULESS, UGRTR},   {6, UGRTR, ULESS},   {6, ULTEQ, UGTEQ},
    {6, UGTEQ, ULTEQ},
};

const Operator* find_operator(int op) {
  for (const Operator& o : kOperators)
    if (o.op == op) return &o;
  return nullptr;
}

}  // namespace vek::optimizer
