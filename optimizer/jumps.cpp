/*
 * Shortens jumps in two scans: the first records where the labels lead and drops jumps to a label
 * right behind them, the second sends the remaining jumps to the end of their chain. Two scans are
 * needed because a jump may precede its label.
 */
#include "optimizer/jumps.h"

#include <algorithm>

#include "optimizer/errors.h"

namespace vek::optimizer {

using namespace vcode;

namespace {

// The position recorded for label l, or −1 when the chunk does not define it.
int target(const Chunk& c, const JumpTables& t, uint16_t l) {
  int k = l - c.lowest_label;
  if (k < 0 || k >= JumpTables::kLabels || t.labels[k] == JumpTables::kUndefined) return -1;
  return t.labels[k];
}

bool is_jump(const Chunk& c, int p) { return p < c.length && c.is(p, JUMP); }

void follow(Chunk& c, JumpTables& t, int j) {
  // A new chain number discards the old marks at once; after a wrap to 0 they must be cleared, or
  // stale ones could match.
  if (++t.chain == 0) {
    std::fill(std::begin(t.visited), std::end(t.visited), 0);
    t.chain = 1;
  }
  int p = j;
  uint16_t last = c.first(j);
  t.visited[p] = t.chain;
  for (;;) {
    if (!is_jump(c, p)) break;
    last = c.first(p);
    int q = target(c, t, last);
    // A label outside the chunk ends the chain, and j takes that label.
    if (q < 0) break;
    if (t.visited[q] == t.chain) return;  // a loop of jumps
    t.visited[q] = t.chain;
    p = q;
  }
  if (p != j) c.set_first(j, last);
}

}  // namespace

bool optimise_jumps(Chunk& c, JumpTables& t) {
  std::fill(std::begin(t.labels), std::end(t.labels), JumpTables::kUndefined);
  bool removed = false;
  for (int p = 0, previous = -1; p < c.length; previous = p, p = c.next(p)) {
    if (!c.is(p, CLAB)) continue;
    uint16_t l = c.first(p);
    int k = l - c.lowest_label;
    // k is not negative, because the reader sets lowest_label to the minimum over the chunk's
    // CLABs.
    if (k >= JumpTables::kLabels) fail("too many labels");
    t.labels[k] = static_cast<uint16_t>(c.next(p));
    if (previous >= 0 && c.is(previous, JUMP) && c.first(previous) == l) {
      c.glue(previous);
      removed = true;
    }
  }
  for (int p = 0; p < c.length; p = c.next(p))
    if (c.is(p, JUMP)) follow(c, t, p);
  return removed;
}

}  // namespace vek::optimizer
