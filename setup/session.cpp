/*
 * Ties the settings to the screen: works out the size in use, runs menus on it and repaints the
 * preview over them.
 */
#include "setup/session.h"

#include <algorithm>

#include "setup/preview.h"

namespace vek::setup {

int Session::take_screen_size() {
  Terminal& tty = screen.tty();
  Word cols = settings.number(kScreenColumns), rows = settings.number(kScreenRows);
  int width = cols ? cols : tty.columns(), height = rows ? rows : tty.lines();
  // With 132 columns set on an 80-column terminal the screen gets 80, while 132 is returned.
  screen.resize(std::min(width, tty.columns()), std::min(height, tty.lines()));
  return width;
}

int Session::choose(std::span<const MenuEntry> entries, int selected) {
  constexpr int kShortScreen = 20, kShortMenu = 10;
  // On 80 columns, entries of up to 10 characters put the menu at column 64.
  int col = screen.columns() - longest_entry(entries) - 6;
  int visible = screen.rows() < kShortScreen ? kShortMenu : 0;
  int r = menu(screen, col, 3, selected, visible, kOwnColors, kOwnFrame, entries);
  preview();
  return r;
}

void Session::preview() { draw_preview(screen, settings); }

}  // namespace vek::setup
