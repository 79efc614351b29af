// vedoconf from start to end: the settings and the rc file, the screen, the
// main menu, saving and quitting.
#pragma once

#include <string>

#include "setup/paths.h"
#include "setup/terminal.h"

namespace vek::setup {

// Runs the program on a terminal that is ready; returns the exit status.
// A message that ends the run early has been shown and is stored in
// *fatal for standard error.
int run_setup(Terminal& tty, const Environment& env, std::string* fatal);

}  // namespace vek::setup
