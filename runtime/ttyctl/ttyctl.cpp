/*
 * Keeps a logical cursor and attribute and turns text into cell writes on Screen. Each public call
 * here first goes through ready(), so whichever comes first opens the terminal, and one made after
 * restore opens it again. Writes, moves and scrolls stay in memory until sync(), which fini, mode,
 * clear, readc and query call.
 */
#include "runtime/ttyctl/ttyctl.h"

namespace vek::ttyctl {

bool Terminal::ready() {
  if (screen_.is_open()) return true;
  if (!screen_.open()) return false;
  set_up();
  return true;
}

// The cursor comes from the last sync, so a move with no sync after it is lost when init runs
// again.
void Terminal::set_up() {
  columns_ = screen_.width();
  lines_ = screen_.height();
  col_ = screen_.cursor_col();
  row_ = screen_.cursor_row();
  attr_ = kNormal;
}

void Terminal::sync() {
  screen_.place_cursor(row_, col_);
  screen_.show();
}

int Terminal::init() {
  if (!ready()) return kError;
  set_up();
  return 0;
}

int Terminal::fini() {
  if (!ready()) return kError;
  sync();
  return 0;
}

int Terminal::columns() { return ready() ? columns_ : kError; }

int Terminal::lines() { return ready() ? lines_ : kError; }

int Terminal::colors() {
  if (!ready()) return kError;
  return screen_.colours() ? -1 : 0;
}

int Terminal::color(int attr) {
  if (!ready()) return kError;
  attr_ = static_cast<uint8_t>(attr);
  return 0;
}

int Terminal::move(int col, int row) {
  if (!ready()) return kError;
  col_ = col;
  row_ = row;
  return 0;
}

int Terminal::mode(int) {
  if (!ready()) return kError;
  sync();
  return 0;
}

int Terminal::clear() {
  if (!ready()) return kError;
  for (int r = 0; r < lines_; ++r) screen_.blank(r, 0, columns_, attr_);
  col_ = row_ = 0;
  sync();
  return 0;
}

int Terminal::clreol() {
  if (!ready()) return kError;
  // A column below 0 would make the count exceed the row and blank all of it.
  if (col_ >= 0) screen_.blank(row_, col_, columns_ - col_, attr_);
  return 0;
}

void Terminal::put(uint8_t ch) {
  switch (ch) {
    case '\b':
      if (col_ > 0) --col_;
      return;
    case '\t':
      // The body runs at least once, so a tab at column 8 goes on to 16; at column 78 of 80 the
      // wrap to column 0 ends it.
      do put(' ');
      while (col_ % kTab != 0);
      return;
    case '\n': ++row_; return;
    case '\r': col_ = 0; return;
    default:
      screen_.put(row_, col_, ch, attr_);
      if (++col_ >= columns_) {
        col_ = 0;
        ++row_;
      }
  }
}

int Terminal::writec(int ch) {
  if (!ready()) return kError;
  put(static_cast<uint8_t>(ch));
  return ch;
}

int Terminal::writes(const char* s) {
  if (!ready()) return kError;
  while (*s) put(static_cast<uint8_t>(*s++));
  return 0;
}

int Terminal::scroll(int top, int bottom) {
  if (!ready()) return kError;
  screen_.shift_rows(top, bottom, 1, attr_);
  return 0;
}

int Terminal::rscroll(int top, int bottom) {
  if (!ready()) return kError;
  screen_.shift_rows(top, bottom, -1, attr_);
  return 0;
}

int Terminal::readc() {
  if (!ready()) return kError;
  sync();
  return screen_.read_key();
}

int Terminal::query() {
  if (!ready()) return kError;
  sync();
  return screen_.key_waiting() ? -1 : 0;
}

}  // namespace vek::ttyctl
