/*
 * Looks up the fixed message texts by their enum value and formats them, either into a string or
 * onto the top row of the screen, where the call waits for a key.
 */
#include "setup/messages.h"

#include <algorithm>
#include <iterator>

namespace vek::setup {

namespace {

constexpr const char* kText[] = {
    "error in config file, line %D",
    "error saving config file",
    "failed to open color set file",
    "invalid color setfile (line %D)",
    "could not save file: %S",
    "screen too wide",
    "no terminal",
};
// The enum value is the index into kText, so the texts must keep the enum's order; this checks
// only their number.
static_assert(std::size(kText) == static_cast<size_t>(Message::NoTerminal) + 1);

}  // namespace

std::string message_text(Message m, str::Arg arg) {
  return str::format(kText[static_cast<size_t>(m)], {arg});
}

void show(Screen& screen, Message m, str::Arg arg) { message(screen, kText[static_cast<size_t>(m)], arg); }

int message(Screen& screen, const char* fmt, str::Arg arg) {
  constexpr int kLongest = 99;
  char text[kLongest + 1];
  // On 80 columns n is 80 and nformat gets a size of 81, one more for the NUL.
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
