// The dumps of -dm and -dt on standard output.
#pragma once

#include "make/state.h"

namespace vek::make {

void dump_macros(const State& s);
void dump_targets(const State& s);

}  // namespace vek::make
