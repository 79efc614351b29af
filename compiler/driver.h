// The run of the compiler, from the preamble to the CLASSDIR update.
#pragma once

namespace vek::compiler {

// Compiles standard input to standard output; returns the exit status.
// Nothing escapes.
int run_tool();

}  // namespace vek::compiler
