// The TTYCtl library of the tools: a full-screen text terminal with a
// logical cursor, attribute bytes, row scrolling and PC key codes, with the
// results a VEK program gets from its TTYCtl class. Without a terminal
// every procedure answers −1.
#pragma once

#include <cstdint>

#include "runtime/ttyctl/screen.h"

namespace vek::ttyctl {

inline constexpr int kError = -1;

class Terminal {
 public:
  static constexpr uint8_t kNormal = 0x07;  // grey on black
  static constexpr int kTab = 8;

  Terminal() = default;
  Terminal(const Terminal&) = delete;
  Terminal& operator=(const Terminal&) = delete;

  // Takes the terminal (at the first call) and sets the state up: the
  // screen size, the logical cursor where the terminal's cursor stands,
  // the attribute 0x07. Further calls set the state up again.
  int init();
  // Shows the screen; the terminal stays in full-screen mode (init may
  // follow). restore gives it back.
  int fini();
  void restore() { screen_.close(); }

  int columns();
  int lines();
  // −1 when the terminal shows colours, else 0.
  int colors();
  int color(int attr);
  int move(int col, int row);
  int mode(int m);

  // Blanks the screen in the attribute; the cursor goes to 0, 0.
  int clear();
  // Blanks from the cursor to the end of its row.
  int clreol();
  // BS moves left (not past column 0), tab writes blanks up to the next
  // multiple of 8, LF moves down, CR to column 0; any other byte is stored
  // with the attribute and the cursor wraps after the last column. Output
  // never scrolls: cells below the last row are not shown.
  int writec(int ch);
  int writes(const char* s);
  // Rows top to bottom move up (scroll) or down (rscroll) by one line; the
  // line that comes in is blank in the attribute. The cursor stays.
  int scroll(int top, int bottom);
  int rscroll(int top, int bottom);

  // The next key: its character code, or 256 plus its PC scan code.
  int readc();
  // −1 when a key is waiting (it stays), else 0.
  int query();

 private:
  bool ready();
  void set_up();
  void put(uint8_t ch);
  // The terminal's cursor goes to the logical cursor and the screen is
  // brought up to date; the other procedures leave the terminal's cursor
  // where it was.
  void sync();

  Screen screen_;
  int columns_ = 0, lines_ = 0;
  int col_ = 0, row_ = 0;
  uint8_t attr_ = kNormal;
};

}  // namespace vek::ttyctl
