// Buffered binary streams over file descriptors for the Vcode tools, with
// the count of bytes consumed that the tools show as the input position.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>
#include <vector>

namespace vek::vcode {

class Input {
 public:
  // Reads fd through a buffer of `size` bytes, refilled whenever exhausted.
  explicit Input(int fd, size_t size = 1024) : fd_(fd), buf_(size) {}

  // The next byte, or −1 at the end (a refill that reads nothing or fails).
  int get() {
    if (pos_ == end_ && !fill()) return -1;
    ++consumed_;
    return buf_[pos_++];
  }
  // Puts the last byte back (at most one byte after each get).
  void unget() {
    --pos_;
    --consumed_;
  }
  // Reads a little-endian word; false (with the low byte kept) at the end.
  bool word(uint16_t& w) {
    int lo = get();
    if (lo < 0) return false;
    int hi = get();
    if (hi < 0) {
      w = static_cast<uint16_t>(lo);
      return false;
    }
    w = static_cast<uint16_t>(lo | hi << 8);
    return true;
  }
  uint64_t position() const { return consumed_; }
  bool failed() const { return failed_; }

 private:
  bool fill();
  int fd_;
  std::vector<uint8_t> buf_;
  size_t pos_ = 0, end_ = 0;
  uint64_t consumed_ = 0;
  bool failed_ = false;
};

class Output {
 public:
  explicit Output(int fd, size_t size = 1024) : fd_(fd), buf_(size) {}
  ~Output() = default;

  void put(uint8_t c) {
    if (len_ == buf_.size()) flush();
    buf_[len_++] = c;
  }
  void word(uint16_t w) {
    put(static_cast<uint8_t>(w));
    put(static_cast<uint8_t>(w >> 8));
  }
  void write(std::string_view bytes);
  // Writes the buffered bytes; false (and failed() from then on) when the
  // file takes fewer bytes than offered.
  bool flush();
  bool failed() const { return failed_; }

 private:
  int fd_;
  std::vector<uint8_t> buf_;
  size_t len_ = 0;
  bool failed_ = false;
};

}  // namespace vek::vcode
