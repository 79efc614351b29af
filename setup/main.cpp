// vedoconf: the full-screen setup program of the VEDO environment. It
// reads the rc file, lets the user change the settings through menus and
// forms, and writes the rc file back.
#include <string>

#include "setup/main_flow.h"
#include "setup/messages.h"
#include "setup/tty_terminal.h"

int main() {
  using namespace vek::setup;
  std::string fatal;
  int status = 1;
  try {
    Environment env = Environment::from_process();
    TtyTerminal tty;
    if (!tty.open()) {
      report(message_text(Message::NoTerminal));
      return 1;
    }
    try {
      status = run_setup(tty, env, &fatal);
    } catch (...) {
      status = 1;
    }
    tty.close();
    if (!fatal.empty()) report(fatal);
  } catch (...) {
  }
  return status;
}
