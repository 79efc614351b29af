// Lines of standard input as the tool takes them: at most 255 characters,
// CR dropped wherever it stands, the last character (the LF) removed; a
// last line without LF is taken whole.
#pragma once

#include <cstddef>

#include "runtime/classlib/viostream.h"

namespace vek::checksum {

inline constexpr size_t kLineMax = 255;

class Lines {
 public:
  explicit Lines(int fd) { in_.attach(fd, buffer_, sizeof buffer_, io::kRead | io::kCrLfIn); }
  // The next line without its LF, or nullptr at the end of the input.
  const char* next() {
    long n = in_.reads(line_);
    // A line cut by a failing read is not taken: the run fails anyway.
    if (n <= 0 || in_.failed()) return nullptr;
    // The stream meets the end of the input only while a line is still
    // open: a line that ended with its LF never sets the flag. A line
    // longer than the limit comes in pieces, each losing its last
    // character like a line its LF.
    if (!in_.eof()) line_[n - 1] = '\0';
    return line_;
  }
  // True when the lines ended because standard input could not be read.
  bool failed() const { return in_.failed(); }

 private:
  io::Stream in_;
  char buffer_[4096];
  char line_[kLineMax + 1];
};

}  // namespace vek::checksum
