/*
 * Refills an input buffer and drains an output buffer with read and write, repeating calls that a
 * signal interrupts.
 */
#include "vcode/stream.h"

#include <unistd.h>

#include <cerrno>

namespace vek::vcode {

bool Input::fill() {
  ssize_t n;
  do {
    n = ::read(fd_, buf_.data(), buf_.size());
  } while (n < 0 && errno == EINTR);
  // pos_ still equals end_ here, so a later get() tries the read again.
  if (n <= 0) {
    if (n < 0) failed_ = true;
    return false;
  }
  pos_ = 0;
  end_ = static_cast<size_t>(n);
  return true;
}

void Output::write(std::string_view bytes) {
  for (char c : bytes) put(static_cast<uint8_t>(c));
}

bool Output::flush() {
  size_t done = 0;
  while (done < len_ && !failed_) {
    ssize_t n = ::write(fd_, buf_.data() + done, len_ - done);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0)
      failed_ = true;
    else
      done += static_cast<size_t>(n);
  }
  // Emptied even after a failure, so that put() has room again.
  len_ = 0;
  return !failed_;
}

}  // namespace vek::vcode
