// The optimizer's main loop: read a chunk, run the passes in their fixed
// order, write it, until the input ends.
#pragma once

namespace vek::optimizer {

// Optimizes the Vcode read from in_fd onto out_fd; messages go to standard
// error. Returns the exit status: 0, or 1 after a message. Nothing escapes.
int run_tool(int in_fd, int out_fd);

}  // namespace vek::optimizer
