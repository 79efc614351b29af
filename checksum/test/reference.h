// The checksum done the slow way, block by block with the zeros of the last
// block really added: what the tool's faster way must agree with.
#pragma once

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>

#include "checksum/digest.h"

namespace vek::checksum::test {

inline Sum reference_sum(std::string_view data) {
  uint64_t s = 0;
  uint16_t blocks = 0;
  size_t at = 0;
  for (;;) {
    unsigned char block[512] = {};
    size_t n = std::min<size_t>(512, data.size() - at);
    std::memcpy(block, data.data() + at, n);
    at += n;
    for (unsigned char b : block) s = ((s >> 1) | (s << 63)) + b;
    ++blocks;
    if (n < 512) return {s, blocks, static_cast<uint16_t>(n)};
  }
}

// Bytes that are neither zero at the start nor alike from block to block.
inline std::string sample(size_t n, unsigned seed = 7) {
  std::string s(n, '\0');
  uint32_t x = seed * 2654435761u + 1;
  for (char& c : s) {
    x = x * 1103515245u + 12345u;
    c = static_cast<char>(x >> 23);
  }
  return s;
}

}  // namespace vek::checksum::test
