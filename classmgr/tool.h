// The whole of vkcm behind main: the command line, the run, and what
// may escape it. A caller in the same process gets the exit status back.
#pragma once

#include <span>

namespace vek::classmgr {

// Runs vkcm with the words after the program name; the exit status.
int run_tool(std::span<char* const> args);

}  // namespace vek::classmgr
