// vedoconf: the full-screen setup program of the VEDO environment. It
// reads the rc file, lets the user change the settings through menus and
// forms, and writes the rc file back.
#include <string>

#include "runtime/core/tool_main.h"
#include "setup/main_flow.h"
#include "setup/messages.h"
#include "setup/tty_terminal.h"

namespace {

using namespace vek::setup;

// Every message on standard error comes once the terminal is given back:
// one that ended the run, and what tool_main reports for an exception.
int run(vek::core::Diagnostics& diag) {
  Environment env = Environment::from_process();
  TtyTerminal tty;
  if (!tty.open()) {
    diag.report_fatal({}, message_text(Message::NoTerminal));
    return 1;
  }
  std::string fatal;
  int status = 1;
  try {
    status = run_setup(tty, env, &fatal);
  } catch (const TerminalGone&) {
    // Nobody is left to read a message.
  } catch (...) {
    tty.close();
    throw;
  }
  tty.close();
  if (!fatal.empty()) diag.report_fatal({}, fatal);
  return status;
}

}  // namespace

int main() {
  vek::core::Diagnostics diag(kPrefix);
  return vek::core::tool_main(diag, [&] { return run(diag); });
}
