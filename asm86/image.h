// The text image: the bytes assembled so far and the origin that text
// symbols add to their positions.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>

#include "asm86/diagnostics.h"

namespace vek::asm86 {

class Image {
 public:
  static constexpr size_t kSize = 16384;
  explicit Image(Diagnostics& diag) : diag_(diag) {}

  uint16_t size() const { return static_cast<uint16_t>(size_); }
  const uint8_t* data() const { return bytes_; }
  // Text symbols are worth their position plus the origin.
  uint16_t address() const { return static_cast<uint16_t>(size_ + origin); }

  void emit(const uint8_t* bytes, size_t n) {
    if (n > kSize - size_) diag_.fatal(Msg::TextOverflow);
    std::memcpy(bytes_ + size_, bytes, n);
    size_ += n;
  }
  void patch_word(uint16_t at, uint16_t w) {
    bytes_[at] = static_cast<uint8_t>(w);
    bytes_[at + 1] = static_cast<uint8_t>(w >> 8);
  }
  void patch_byte(uint16_t at, uint8_t b) { bytes_[at] = b; }

  uint16_t origin = 0;

 private:
  Diagnostics& diag_;
  uint8_t bytes_[kSize];
  size_t size_ = 0;
};

}  // namespace vek::asm86
