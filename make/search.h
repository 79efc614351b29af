// The program search: the directories of PATH and the file names tried.
#pragma once

#include "make/state.h"

namespace vek::make {

// Splits PATH into the search directories ("." first in DOS mode).
void set_search_path(State& s, const char* path);
// The file to run for `name`: name itself when it holds a '/', else the
// first candidate that exists, copied into `found` (kNameSize bytes);
// nullptr when there is none.
const char* locate(const State& s, const char* name, char* found);

}  // namespace vek::make
