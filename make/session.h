// One run of vkmake after the command line: environment, makefile,
// resolution, dumps and the build of the goal.
#pragma once

#include "make/state.h"

namespace vek::make {

// Ends with a Failure on any error.
void run(State& s);

}  // namespace vek::make
