// The two passes of vkcgexe. Pass 1 reads the program from standard input
// into the temporary copy, places the libraries, defines the labels and
// writes the data file; pass 2 writes the executable to standard output:
// header and stub, the libraries, the code translated again from the copy,
// the fill and the data.
#pragma once

#include "codegen/options.h"

namespace vek::codegen {

// The exit status: 0, or 1 after a message.
int run(const Options& options);

}  // namespace vek::codegen
