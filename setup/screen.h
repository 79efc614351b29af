// Drawing on the terminal in the screen size in use: texts, blanks and
// framed boxes, kept inside the terminal so that a size in use larger than
// the terminal never wraps a line onto the next one.
#pragma once

#include <array>
#include <cstdint>
#include <string_view>

#include "setup/terminal.h"

namespace vek::setup {

// The five attributes a widget draws with: area, frame, labels and entries,
// field values, the selection (and the line editor's smart default).
using Colors = std::array<uint8_t, 5>;
enum ColorIndex { kArea, kFrame, kLabel, kValue, kSelected };

// Frame sets: top-left, top-right, bottom-left, bottom-right, horizontal,
// vertical.
using Frame = const char*;

class Screen {
 public:
  Screen(Terminal& tty, int columns, int rows) : tty_(tty), columns_(columns), rows_(rows) {}

  int columns() const { return columns_; }
  int rows() const { return rows_; }
  void resize(int columns, int rows) {
    columns_ = columns;
    rows_ = rows;
  }
  Terminal& tty() { return tty_; }

  // A widget draws and reads keys between begin and end; end leaves the
  // attribute at 0x07.
  void begin() { tty_.mode(1); }
  void end() {
    tty_.color(0x07);
    tty_.mode(0);
  }

  // Writes text at (col, row); control characters show as "?".
  void text(int col, int row, int attr, std::string_view s);
  void blanks(int col, int row, int n, int attr);
  // Rows y0 to y1 - 1 blanked from x0 to x1 - 1 in `fill`, then framed in
  // `edge` with the frame set.
  void framed_box(int x0, int y0, int x1, int y1, int fill, int edge, Frame frame);
  void filled_box(int x0, int y0, int x1, int y1, int fill);
  // Puts the cursor at (col, row) and waits for a key.
  int key_at(int col, int row);
  int key() { return tty_.readc(); }

 private:
  Terminal& tty_;
  int columns_, rows_;
};

}  // namespace vek::setup
