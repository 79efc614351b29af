#include "asm86/source.h"

#include <cstring>

#include "runtime/core/core.h"

namespace vek::asm86 {

void Source::refill() {
  size_t rest = end_ - pos_;
  std::memmove(buf_, buf_ + pos_, rest);
  pos_ = 0;
  end_ = rest;
  long n = core::read(fd_, buf_ + end_, kChunk);
  // A source that cannot be read must not pass for a shorter one.
  if (n < 0) diag_.fatal(Msg::ReadFailed);
  if (n == 0) eof_ = true;
  if (n > 0) end_ += static_cast<size_t>(n);
}

}  // namespace vek::asm86
