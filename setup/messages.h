// The messages of vedoconf: shown on the message line, and those that end
// the run also on standard error once the terminal has been given back.
#pragma once

#include <cstdint>
#include <string>

#include "runtime/classlib/vstring.h"
#include "setup/screen.h"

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

// What goes in front of a message on standard error.
inline constexpr const char* kPrefix = "VEDOCONF: ";

std::string message_text(Message m, str::Arg arg = 0);
// On the message line, until a key is pressed.
void show(Screen& screen, Message m, str::Arg arg = 0);

// The message line itself: formats fmt with arg (at most the screen width
// and 99 characters) on the screen's top row, and returns the key that was
// pressed.
int message(Screen& screen, const char* fmt, str::Arg arg = 0);

}  // namespace vek::setup
