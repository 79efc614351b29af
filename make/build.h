// Building a target: its newer dependencies first, then its actions.
#pragma once

#include "make/state.h"

namespace vek::make {

void build(State& s, uint16_t target);

}  // namespace vek::make
