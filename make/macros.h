// Macros: definition, look-up and the expansion of a line.
#pragma once

#include <string_view>

#include "make/state.h"

namespace vek::make {

// The macro of that name, or 0.
uint16_t find_macro(const State& s, std::string_view name);
// Replaces the value of an existing macro, or adds a new one in front.
void define(State& s, std::string_view name, std::string_view value);
// Expands $(NAME), $X and $c of `line` into `out` (kLineSize bytes).
void expand(const State& s, const char* line, char* out);

}  // namespace vek::make
