#include "checksum/lines.h"

namespace vek::checksum {

Lines::Lines(int fd) { in_.attach(fd, buffer_, sizeof buffer_, io::kRead | io::kCrLfIn); }

const char* Lines::next() {
  long n = in_.reads(line_);
  // The stream meets the end of the input only while a line is still open:
  // a line that ended with its LF never sets the flag.
  if (n <= 0 || in_.eof()) return nullptr;
  // A line longer than the limit comes in pieces, each losing its last
  // character like a line its LF.
  line_[n - 1] = '\0';
  return line_;
}

}  // namespace vek::checksum
