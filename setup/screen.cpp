/*
 * Draws texts, blanks and boxes by way of text(), which does all the clipping, against the
 * terminal's size and not the size in use. Callers may therefore pass positions that lie partly or
 * wholly outside.
 */
#include "setup/screen.h"

#include <algorithm>
#include <string>

namespace vek::setup {

void Screen::text(int col, int row, int attr, std::string_view s) {
  int width = tty_.columns();
  if (row < 0 || row >= tty_.lines() || col >= width) return;
  if (col < 0) {
    if (static_cast<size_t>(-col) >= s.size()) return;
    // Cuts off what lies left of the screen: "abcdef" at column -3 becomes "def" at column 0.
    s.remove_prefix(-col);
    col = 0;
  }
  s = s.substr(0, std::min<size_t>(s.size(), width - col));
  tty_.color(attr);
  tty_.move(col, row);
  char chunk[128];
  while (!s.empty()) {
    size_t n = std::min(s.size(), sizeof chunk - 1);
    for (size_t i = 0; i < n; ++i) {
      // Unsigned, so that frame characters such as 0xDA do not count as negative and turn into
      // "?".
      unsigned char c = s[i];
      chunk[i] = c < 32 ? '?' : static_cast<char>(c);
    }
    // writes takes a NUL-terminated string, which a string_view need not be, hence the copy in
    // pieces of up to 127 characters.
    chunk[n] = '\0';
    tty_.writes(chunk);
    s.remove_prefix(n);
  }
}

void Screen::blanks(int col, int row, int n, int attr) {
  static constexpr char kBlanks[] =
      "                                                                "
      "                                                                ";
  while (n > 0) {
    int k = std::min<int>(n, sizeof kBlanks - 1);
    text(col, row, attr, std::string_view(kBlanks, k));
    col += k;
    n -= k;
  }
}

void Screen::filled_box(int x0, int y0, int x1, int y1, int fill) {
  for (int y = y0; y < y1; ++y) blanks(x0, y, x1 - x0, fill);
}

void Screen::framed_box(int x0, int y0, int x1, int y1, int fill, int edge, Frame f) {
  filled_box(x0, y0, x1, y1, fill);
  // Below two columns or rows there is no room for opposite edges, and only the filling is drawn.
  if (x1 - x0 < 2 || y1 - y0 < 2) return;
  auto line = [&](int y, char left, char right) {
    std::string s(x1 - x0, f[4]);
    s.front() = left;
    s.back() = right;
    text(x0, y, edge, s);
  };
  line(y0, f[0], f[1]);
  for (int y = y0 + 1; y < y1 - 1; ++y) {
    text(x0, y, edge, std::string_view(&f[5], 1));
    text(x1 - 1, y, edge, std::string_view(&f[5], 1));
  }
  line(y1 - 1, f[2], f[3]);
}

int Screen::key_at(int col, int row) {
  // A column of 80 on an 80-column terminal becomes 79. The inner max keeps the upper bound from
  // dropping below 0, which std::clamp does not allow.
  tty_.move(std::clamp(col, 0, std::max(tty_.columns() - 1, 0)),
            std::clamp(row, 0, std::max(tty_.lines() - 1, 0)));
  return tty_.readc();
}

}  // namespace vek::setup
