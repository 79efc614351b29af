/*
 * Appends bytes to the text image whole, or ends the run if they do not fit.
 */
#include "asm86/image.h"

#include <cstring>

namespace vek::asm86 {

void Image::emit(const uint8_t* bytes, size_t n) {
  if (n > kSize - size_) diag_.fatal(Msg::TextOverflow);
  std::memcpy(bytes_ + size_, bytes, n);
  size_ += n;
}

}  // namespace vek::asm86
