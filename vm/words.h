// 16-bit words as the engines read and write them: little-endian in the
// data space, wrapping arithmetic, -1 for true.
#pragma once

#include <cstdint>

namespace vek::vm {

inline uint16_t get16(const uint8_t* p) { return static_cast<uint16_t>(p[0] | p[1] << 8); }
inline void put16(uint8_t* p, uint16_t v) {
  p[0] = static_cast<uint8_t>(v);
  p[1] = static_cast<uint8_t>(v >> 8);
}
inline uint16_t u16(uint32_t v) { return static_cast<uint16_t>(v); }
inline int16_t s16(uint16_t v) { return static_cast<int16_t>(v); }
inline uint16_t truth(bool t) { return t ? 0xFFFF : 0; }

}  // namespace vek::vm
