#include "session.h"

#include "preview.h"

namespace vek::setup {

void Session::take_screen_size() {
  Word cols = settings.number(kScreenColumns), rows = settings.number(kScreenRows);
  Terminal& tty = screen.tty();
  screen.resize(cols ? cols : tty.columns(), rows ? rows : tty.lines());
}

int Session::choose(std::span<const MenuEntry> entries, int selected) {
  constexpr int kShortScreen = 20, kShortMenu = 10;
  int col = screen.columns() - longest_entry(entries) - 6;
  int visible = screen.rows() < kShortScreen ? kShortMenu : 0;
  int r = menu(screen, col, 3, selected, visible, kOwnColors, kOwnFrame, entries);
  preview();
  return r;
}

void Session::preview() { draw_preview(screen, settings); }

}  // namespace vek::setup
