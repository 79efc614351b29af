#include "checksum/digest.h"

#include <bit>

#include "runtime/core/core.h"

namespace vek::checksum {

uint64_t fold(uint64_t s, const unsigned char* p, size_t n) {
  // Each byte needs the state of the one before, so a rotate and an add per
  // byte are the whole chain; unrolling keeps the loads and the loop count
  // off it.
  size_t i = 0;
  for (; i + 8 <= n; i += 8) {
    s = std::rotr(s, 1) + p[i];
    s = std::rotr(s, 1) + p[i + 1];
    s = std::rotr(s, 1) + p[i + 2];
    s = std::rotr(s, 1) + p[i + 3];
    s = std::rotr(s, 1) + p[i + 4];
    s = std::rotr(s, 1) + p[i + 5];
    s = std::rotr(s, 1) + p[i + 6];
    s = std::rotr(s, 1) + p[i + 7];
  }
  for (; i < n; ++i) s = std::rotr(s, 1) + p[i];
  return s;
}

Sum Digest::sum() const {
  const auto last = static_cast<unsigned>(bytes_ % 512);
  // A zero byte only turns the state, and 512 turns come round to where they
  // started: the fill of the last block is a turn by (512 - last) mod 64.
  return {std::rotr(state_, static_cast<int>((512 - last) % 64)), static_cast<uint16_t>(bytes_ / 512 + 1),
          static_cast<uint16_t>(last)};
}

bool digest(int fd, unsigned char* buffer, size_t size, Sum& sum) {
  // Blocks are counted over the bytes, not over the reads, so that a pipe
  // that delivers less than asked does not end the file early.
  Digest d;
  for (;;) {
    long n = core::read(fd, buffer, size);
    if (n < 0) return false;
    if (n == 0) break;
    d.add(buffer, static_cast<size_t>(n));
  }
  sum = d.sum();
  return true;
}

}  // namespace vek::checksum
