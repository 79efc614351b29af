/*
 * Decides branches on constants at once and folds an LNOT into the branch after it, in one scan
 * that keeps a stack of the surviving instructions' positions.
 */
#include "optimizer/branches.h"

namespace vek::optimizer {

using namespace vcode;

void simplify_branches(Chunk& c, BranchTables& t) {
  int top = 0;
  for (int p = 0; p < c.length; p = c.next(p)) {
    int op = c.op(p);
    if (op == GLUE) continue;
    if ((op == BRT || op == BRF) && top > 0) {
      int q = t.passed[top - 1];
      if (c.is(q, NUM)) {
        // NUM 0 before BRF: false == false, so the branch is taken and becomes JUMP.
        bool taken = (c.first(q) != 0) == (op == BRT);
        c.glue(q);
        --top;
        if (!taken) {
          c.glue(p);
          continue;
        }
        c.set_op(p, JUMP);
      } else if (c.is(q, LNOT)) {
        c.glue(q);
        --top;
        c.set_op(p, op == BRT ? BRF : BRT);
      }
    }
    t.passed[top++] = static_cast<uint16_t>(p);
  }
}

}  // namespace vek::optimizer
