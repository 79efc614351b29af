// The messages of vedoconf: shown on the message line, and those that end
// the run also on standard error once the terminal has been given back.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "setup/screen.h"
#include "runtime/classlib/vstring.h"

namespace vek::setup {

enum class Message : uint8_t {
  ConfigError,  // a bad line in the rc file
  SaveError,
  ColorSetOpen,
  ColorSetInvalid,  // a bad line in a colour set
  ColorSetSave,
  ScreenTooWide,
  NoTerminal,
};

std::string message_text(Message m, str::Arg arg = 0);
// On the message line, until a key is pressed.
void show(Screen& screen, Message m, str::Arg arg = 0);
// "VEDOCONF: " and the text of a message on standard error.
void report(std::string_view text);

}  // namespace vek::setup
