// Lines of standard input as the tool takes them: at most 255 characters,
// CR dropped wherever it stands, the last character (the LF) removed, and
// the input over at its end: a last line without LF is not taken.
#pragma once

#include <cstddef>

#include "runtime/classlib/viostream.h"

namespace vek::checksum {

inline constexpr size_t kLineMax = 255;

class Lines {
 public:
  explicit Lines(int fd);
  // The next line without its LF, or nullptr at the end of the input.
  const char* next();
  // True when the lines ended because standard input could not be read.
  bool failed() const { return in_.failed(); }

 private:
  io::Stream in_;
  char buffer_[4096];
  char line_[kLineMax + 1];
};

}  // namespace vek::checksum
