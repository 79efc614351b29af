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

// The operators that take a (the second word) and b (the top) and leave
// one word, by instruction name, for the loops to make routines of. The
// comparisons come first, EQU to GTEQ in instruction order, then the
// unsigned ones and the arithmetic.
#define VKX_COMPARISONS(X)         \
  X(EQU, truth(a == b))            \
  X(NEQU, truth(a != b))           \
  X(LESS, truth(s16(a) < s16(b)))  \
  X(GRTR, truth(s16(a) > s16(b)))  \
  X(LTEQ, truth(s16(a) <= s16(b))) \
  X(GTEQ, truth(s16(a) >= s16(b)))
#define VKX_OPERATORS(X)                         \
  VKX_COMPARISONS(X)                             \
  X(ULESS, truth(a < b))                         \
  X(UGRTR, truth(a > b))                         \
  X(ULTEQ, truth(a <= b))                        \
  X(UGTEQ, truth(a >= b))                        \
  X(MUL, uint32_t{a} * b)                        \
  X(UMUL, uint32_t{a} * b)                       \
  X(ADD, a + b)                                  \
  X(SUB, a - b)                                  \
  X(BAND, a& b)                                  \
  X(BOR, a | b)                                  \
  X(BXOR, a ^ b)                                 \
  X(BSHL, (b & 0xFF) > 15 ? 0 : a << (b & 0xFF)) \
  X(BSHR, (b & 0xFF) > 15 ? 0 : a >> (b & 0xFF)) \
  X(NORM, a + 2u * b)                            \
  X(NORMB, a + b)

}  // namespace vek::vm
