// The checksum of a file: a 64-bit state that every byte turns right by one
// bit and then adds to, over 512-byte blocks of which the last, short one is
// filled with zeros, and the file's size as the count of those blocks and
// the bytes in the last one.
#pragma once

#include <cstddef>
#include <cstdint>

namespace vek::checksum {

struct Sum {
  uint64_t state = 0;   // byte 0 is the lowest
  uint16_t blocks = 0;  // the last, short block included; 16 bits, as listed
  uint16_t last = 0;    // bytes in the last block, 0 to 511
};

// The state after the n bytes at p.
uint64_t fold(uint64_t state, const unsigned char* p, size_t n);

// Takes a file's bytes in pieces of any size.
class Digest {
 public:
  void add(const unsigned char* p, size_t n) {
    state_ = fold(state_, p, n);
    bytes_ += n;
  }
  // The sum of the bytes added so far, with the last block filled.
  Sum sum() const;

 private:
  uint64_t state_ = 0;
  uint64_t bytes_ = 0;
};

// The sum of everything fd delivers up to its end, read through the
// caller's buffer. False on a read error.
bool digest(int fd, unsigned char* buffer, size_t size, Sum& sum);

}  // namespace vek::checksum
