// Finding the makefile and reading it as logical lines: comments cut,
// continuation lines joined, the line number counted.
#pragma once

#include "make/state.h"
#include "runtime/classlib/viostream.h"

namespace vek::make {

class Makefile {
 public:
  // Opens the -f file or the first default name that opens.
  explicit Makefile(State& s);
  // The next logical line, NUL-terminated, into kLineSize bytes; false at
  // the end of the input. An empty physical line ends the current rule.
  bool next(char* line);

 private:
  State& s_;
  io::Stream in_;
  char buffer_[1024];
  char physical_[kLineSize + 1];
};

}  // namespace vek::make
