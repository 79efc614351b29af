/*
 * Shows a formatted message on row 0 and waits for a key with the cursor after the text.
 */
#include "setup/message_line.h"

#include <algorithm>

namespace vek::setup {

int message(Screen& screen, const char* fmt, str::Arg arg) {
  constexpr int kLongest = 99;
  char text[kLongest + 1];
  // Leaves room in text for the NUL: at most 99 + 1.
  int n = std::clamp(screen.columns(), 0, kLongest);
  str::nformat(text, static_cast<str::Word>(n + 1), fmt, {arg});
  screen.begin();
  screen.blanks(0, 0, screen.columns(), 0x07);
  screen.text(0, 0, 0x07, text);
  int key = screen.key_at(str::length(text), 0);
  screen.end();
  return key;
}

}  // namespace vek::setup
