// The colour picker: a grid of every foreground on every background, walked
// with the cursor keys.
#pragma once

#include "setup/screen.h"
#include "setup/settings.h"

namespace vek::setup {

// Lets the user choose the attribute `setting` of the element `name` in a
// grid at (px, py); the title row is blanked in `background`. Enter takes
// the cell under the cursor, Escape leaves the setting as it was.
void pick_color(Screen& screen, int px, int py, const char* name, Word& setting, int background);

}  // namespace vek::setup
