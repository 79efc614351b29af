// The input buffer: standard input read in chunks of up to 512 bytes, each
// appended behind the unread rest once 129 or fewer bytes remain, so that a
// whole line of 128 characters always lies in the buffer.
#pragma once

#include <cstddef>
#include <cstdint>

#include "asm86/diagnostics.h"

namespace vek::asm86 {

class Source {
 public:
  Source(int fd, Diagnostics& diag) : fd_(fd), diag_(diag) {}

  // The next byte, or −1 at the end of the input.
  int peek() {
    if (end_ - pos_ <= kKeep && !eof_) refill();
    return pos_ < end_ ? buf_[pos_] : -1;
  }
  int get() {
    int c = peek();
    if (c >= 0) ++pos_;
    return c;
  }

 private:
  static constexpr size_t kKeep = 129, kChunk = 512;
  void refill();

  int fd_;
  Diagnostics& diag_;
  uint8_t buf_[kKeep + kChunk];
  size_t pos_ = 0, end_ = 0;
  bool eof_ = false;
};

}  // namespace vek::asm86
