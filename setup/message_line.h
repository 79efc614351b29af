// The message line: a message on the screen's top row, shown until a key
// is pressed.
#pragma once

#include "setup/screen.h"
#include "runtime/classlib/vstring.h"

namespace vek::setup {

// Formats fmt with arg (at most the screen width and 99 characters), shows
// it and returns the key that was pressed.
int message(Screen& screen, const char* fmt, str::Arg arg = 0);

}  // namespace vek::setup
