// The popup menu: a framed list of entries, each with a hotkey, in a window
// of a fixed number of visible lines that scrolls with the selection.
#pragma once

#include <span>

#include "setup/screen.h"

namespace vek::setup {

struct MenuEntry {
  int hotkey;
  const char* text;
};

inline constexpr int kNoChoice = -1;
inline constexpr int kMenuTooWide = -2;

// Runs the menu with its box at (col, row) and returns the index of the
// chosen entry, kNoChoice when it was left, or kMenuTooWide (nothing shown)
// when an entry is longer than 79 characters. visible 0 shows all entries.
// With descriptions (one per entry), the selected one is shown on the
// screen's last row.
int menu(Screen& screen, int col, int row, int selected, int visible, const Colors& colors, Frame frame,
         std::span<const MenuEntry> entries, std::span<const char* const> descriptions = {});

// The length of the longest entry text.
int longest_entry(std::span<const MenuEntry> entries);

}  // namespace vek::setup
