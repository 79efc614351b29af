// The whole of vksdfmt behind main: the command line, the run, and what
// may escape it. A caller in the same process gets the exit status back.
#pragma once

#include <span>

namespace vek::sdfmt {

// Runs vksdfmt with the words after the program name; the exit status.
int run_tool(std::span<const char* const> args);

}  // namespace vek::sdfmt
