#include "optimizer/optimizer.h"

#include <memory>

#include "optimizer/branches.h"
#include "optimizer/chunk.h"
#include "optimizer/errors.h"
#include "optimizer/fold.h"
#include "optimizer/jumps.h"
#include "optimizer/output.h"
#include "optimizer/reader.h"
#include "optimizer/runs.h"
#include "optimizer/squeeze.h"

namespace vek::optimizer {

namespace {

// Everything one run holds, in fixed tables.
struct State {
  Chunk chunk;
  FoldTables fold;
  BranchTables branches;
  RunTables runs;
  JumpTables jumps;
};

}  // namespace

int optimize(int in_fd, int out_fd) {
  auto state = std::make_unique<State>();
  Chunk& c = state->chunk;
  Reader reader(in_fd);
  try {
    for (bool more = true; more;) {
      more = reader.read(c);
      fold(c, state->fold);
      simplify_branches(c, state->branches);
      squeeze(c);
      if (rewrite_runs(c, state->runs)) squeeze(c);
      if (optimise_jumps(c, state->jumps)) squeeze(c);
      write_chunk(out_fd, c);
    }
  } catch (const Failure& f) {
    report(reader.position(), f);
    return 1;
  }
  return 0;
}

}  // namespace vek::optimizer
