/*
 * Drives the optimizer from input to output, one chunk at a time in the same State. Constants are
 * folded first, so that the branch pass sees folded conditions; then expression runs are rewritten
 * and jumps shortened. Trouble in the reader or a pass arrives as a Failure, which run_tool()
 * turns into a message and exit status 1. Chunks written before a failure stay in the output.
 */
#include "optimizer/optimizer.h"

#include <cstring>
#include <memory>
#include <optional>
#include <string_view>

#include "optimizer/branches.h"
#include "optimizer/chunk.h"
#include "optimizer/errors.h"
#include "optimizer/fold.h"
#include "optimizer/jumps.h"
#include "optimizer/reader.h"
#include "optimizer/runs.h"
#include "runtime/core/diagnostics.h"
#include "runtime/core/tool_main.h"
#include "vcode/vcode.h"

namespace vek::optimizer {

namespace {

// A finished chunk in one write, unbuffered.
void write_chunk(int fd, const Chunk& c) {
  vcode::Writer out(fd, 0);
  out.raw(c.bytes, static_cast<size_t>(c.length));
  if (!out.flush()) fail("file write error");
}

// Everything one run holds, in fixed tables.
struct State {
  explicit State(int in_fd) : reader(in_fd) {}
  Reader reader;
  Chunk chunk;
  FoldTables fold;
  BranchTables branches;
  RunTables runs;
  JumpTables jumps;
};

// Removes every GLUE instruction that a pass left in the chunk.
void squeeze(Chunk& c) {
  int out = 0;
  for (int p = 0, n; p < c.length; p += n) {
    n = c.size(p);
    if (c.is(p, vcode::GLUE)) continue;
    // Instructions slide down over the gaps, and source and target may overlap. Positions taken
    // before a squeeze must not be used after it.
    if (out != p) std::memmove(c.bytes + out, c.bytes + p, n);
    out += n;
  }
  c.length = out;
}

void optimize(State& s, int out_fd) {
  Chunk& c = s.chunk;
  for (bool more = true; more;) {
    // The last chunk goes through the passes too, as more is tested after the write.
    more = s.reader.read(c);
    fold(c, s.fold);
    simplify_branches(c, s.branches);
    // A GLUE would cut an expression run in two, so it must be gone before rewrite_runs().
    squeeze(c);
    if (rewrite_runs(c, s.runs)) squeeze(c);
    // Needs squeezed code as well: a GLUE between a JUMP and its CLAB would hide a jump to the
    // next instruction.
    if (optimise_jumps(c, s.jumps)) squeeze(c);
    write_chunk(out_fd, c);
  }
}

}  // namespace

int run_tool(int in_fd, int out_fd) {
  // "VKOPT: position: message[: detail]", then "terminating.". The state
  // outlives the run, so that a failure the frame catches has its position.
  core::Diagnostics diag("VKOPT: ");
  diag.terminating();
  std::unique_ptr<State> state;
  // Until the state is allocated, the position is 0.
  auto position = [&state]() -> uint64_t { return state ? state->reader.position() : 0; };
  auto fatal = [&position](const char* message) {
    return [&position, message](core::Diagnostics& d) { d.report_fatal({position()}, message); };
  };
  return core::tool_main(diag,
                         [&] {
                           state = std::make_unique<State>(in_fd);
                           try {
                             optimize(*state, out_fd);
                           } catch (const Failure& f) {
                             char digits[24];
                             std::optional<std::string_view> detail;
                             if (f.has_detail) detail = core::Part(f.detail).render(digits);
                             diag.report_fatal({position()}, f.message, detail);
                             return 1;
                           }
                           return 0;
                         },
                         {fatal("out of memory"), fatal("internal error")});
}

}  // namespace vek::optimizer
