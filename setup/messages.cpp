#include "setup/messages.h"

#include <iterator>

#include "runtime/core/core.h"
#include "setup/message_line.h"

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
static_assert(std::size(kText) == static_cast<size_t>(Message::NoTerminal) + 1);

}  // namespace

std::string message_text(Message m, str::Arg arg) {
  return str::format(kText[static_cast<size_t>(m)], {arg});
}

void show(Screen& screen, Message m, str::Arg arg) { message(screen, kText[static_cast<size_t>(m)], arg); }

void report(std::string_view text) {
  std::string line = "VEDOCONF: ";
  line.append(text);
  line.append(core::kNewline);
  core::write(2, line.data(), line.size());
}

}  // namespace vek::setup
