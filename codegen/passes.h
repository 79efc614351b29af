// The two passes of vkcgexe. Pass 1 reads the program from standard input
// into the temporary copy, places the libraries, defines the labels and
// writes the data file; pass 2 writes the executable to standard output:
// header and stub, the libraries, the code translated again from the copy,
// the fill and the data.
#pragma once

#include <span>

namespace vek::codegen {

// Translates with the command line `args` (the words after the tool's
// name): one option at most, as the first word, -v to report the sizes or
// -T for the directory of the temporary files. The exit status: 0, or 1
// after a message. Nothing escapes.
int run_tool(std::span<const char* const> args);

}  // namespace vek::codegen
