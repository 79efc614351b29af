// Lines of a structured document (or of the keyword file): at most 256
// bytes a read, without the line end and without leading blanks and tabs.
// A longer line comes back in pieces; trailing blanks stay.
#pragma once

#include <string_view>

#include "runtime/classlib/viostream.h"

namespace vek::sdfmt {

inline constexpr size_t kLineBytes = 256;

class LineReader {
 public:
  void attach(int handle) { in_.attach(handle, 1024, io::kRead); }
  bool open(const char* path) { return in_.open(path, 1024, io::kRead) == 0; }

  // The next line; false at the end of the input. The view lasts until
  // the next call.
  bool next(std::string_view& line);

 private:
  io::Stream in_;
  char buf_[kLineBytes + 1];
};

}  // namespace vek::sdfmt
