// The one-line editor of form fields and prompts.
#pragma once

#include <span>

#include "setup/screen.h"

namespace vek::setup {

// Edits the NUL-terminated text in buffer (which holds at most size - 1
// characters) in a field of `width` columns at (col, row) and returns the
// key that ended editing: Enter, Escape or one of exit_keys. The text
// first shows as the smart default, which the first typed character
// replaces.
int edit(Screen& screen, int col, int row, int width, int size, const Colors& colors, char* buffer,
         std::span<const int> exit_keys);

}  // namespace vek::setup
