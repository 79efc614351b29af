// The frame around every tool's run: one policy for a closed pipe, for
// memory that runs out, for an exception nobody expected, and for the exit
// status.
#pragma once

#include <functional>

#include "runtime/core/diagnostics.h"

namespace vek::core {

struct Failures {
  // Reports that memory ran out; by default "out of memory" with no place.
  std::function<void(Diagnostics&)> out_of_memory;
  // Reports any other exception; by default "internal error" with no place.
  std::function<void(Diagnostics&)> internal_error;
};

// Runs `run` and returns its exit status. SIGPIPE is ignored, so that a
// write to a closed pipe fails and the tool reports its own write error.
// Fatal (its message already written) gives 1; std::bad_alloc and any other
// exception are reported through `failures` and give 1. Nothing escapes.
int tool_main(Diagnostics& diag, const std::function<int()>& run, const Failures& failures = {});

}  // namespace vek::core
