// Running one action: built-in cd, shell commands, redirections, the
// program search and the spawn.
#pragma once

#include "make/state.h"

namespace vek::make {

// Runs the action text (without its leading at sign).
void run_action(State& s, const char* action);

}  // namespace vek::make
