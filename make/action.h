// Running one action: built-in cd, shell commands, redirections, the
// program search and the spawn.
#pragma once

#include "make/state.h"

namespace vek::make {

// Runs the action text (without its leading at sign).
void run_action(State& s, const char* action);

#ifdef VEK_FUZZ
// The fuzz build runs actions inside the fuzzer's private directory: a
// name that could lead out of it (a slash, a backslash, "..") is refused
// as a missing one would be; a program runs only when found along PATH.
bool leads_out(const char* name);
#endif

}  // namespace vek::make
