// Reading the makefile into the model: actions, macro definitions, rules.
#pragma once

#include "make/state.h"

namespace vek::make {

void read_makefile(State& s);
// One expanded logical line.
void process(State& s, const char* line);

}  // namespace vek::make
