/*
 * Keeps the screen as one row-major array of cells, so widget tests can compare characters and
 * attributes without a real terminal. Output passes through put, which stores each printable
 * character with the current attribute and advances the cursor; readc shows that screen to on_key
 * before it hands out a queued key.
 */
#include "setup/test/memory_terminal.h"

namespace vek::setup::test {

MemoryTerminal::MemoryTerminal(int columns, int lines)
    : columns_(columns), lines_(lines), cells_(columns * lines) {}

void MemoryTerminal::type(const std::string& s) {
  for (unsigned char c : s) keys_.push_back(c);
}

std::string MemoryTerminal::row(int r) const { return text(0, r, columns_); }

std::vector<std::string> MemoryTerminal::rows() const {
  std::vector<std::string> r;
  for (int i = 0; i < lines_; ++i) r.push_back(row(i));
  return r;
}

std::string MemoryTerminal::text(int col, int r, int n) const {
  std::string s;
  for (int c = col; c < col + n && c < columns_; ++c) s += cells_[r * columns_ + c].ch;
  return s;
}

uint8_t MemoryTerminal::attr(int col, int r) const { return cells_[r * columns_ + col].attr; }

void MemoryTerminal::clear() {
  for (auto& c : cells_) c = {' ', attr_};
  col_ = row_ = 0;
}

void MemoryTerminal::writes(const char* s) {
  while (*s) put(static_cast<unsigned char>(*s++));
}

void MemoryTerminal::put(unsigned char c) {
  switch (c) {
    case 8:
      if (col_ > 0) --col_;
      return;
    case 9:
      // Writes at least one blank, so a tab at column 8 goes on to 16.
      do put(' ');
      while (col_ % 8);
      return;
    case 10: ++row_; return;
    case 13: col_ = 0; return;
  }
  // Nothing scrolls: characters outside the screen are dropped, though the cursor still advances.
  if (row_ >= 0 && row_ < lines_ && col_ >= 0 && col_ < columns_)
    cells_[row_ * columns_ + col_] = {static_cast<char>(c), attr_};
  if (++col_ >= columns_) {
    col_ = 0;
    ++row_;
  }
}

int MemoryTerminal::readc() {
  // Throwing ends a widget that wants more keys than the test queued, instead of blocking it.
  if (keys_.empty()) throw OutOfKeys{};
  if (on_key) on_key(*this);
  int k = keys_.front();
  keys_.pop_front();
  return k;
}

}  // namespace vek::setup::test
