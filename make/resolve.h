// Between reading and building: dependencies linked to their targets, and
// the check that no target depends on itself.
#pragma once

#include "make/state.h"

namespace vek::make {

// Points every dependency at its target, adding targets for names that
// have no rule.
void resolve(State& s);
// Ends the run with "cyclic dependency" for the first target, in list
// order, that can reach itself.
void check_cycles(State& s);

}  // namespace vek::make
