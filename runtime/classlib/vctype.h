// The ctype class: character classes through a 128-entry table. A
// character with any of bits 7 to 15 set belongs to no class and is left
// unchanged by the conversions.
#pragma once

#include <cstdint>

namespace vek::ctype {

inline constexpr uint8_t kLetter = 0x01;
inline constexpr uint8_t kUpper = 0x02;
inline constexpr uint8_t kDigit = 0x04;
inline constexpr uint8_t kSpace = 0x08;
inline constexpr uint8_t kControl = 0x10;

// The 128 flag bytes, one per code 0 to 127.
const uint8_t* table();
// The flags of ch (a word), 0 outside 0..127.
uint8_t flags(int ch);

bool upper(int ch);
bool space(int ch);
int lcase(int ch);
int ucase(int ch);

}  // namespace vek::ctype
