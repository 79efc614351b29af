/*
 * Classifies 7-bit characters with flag bytes built at compile time; the case conversions consult
 * the same table, so only ASCII letters change.
 */
#include "runtime/classlib/vctype.h"

#include <array>
#include <cstddef>

namespace vek::ctype {

namespace {

constexpr std::array<uint8_t, 128> make_table() {
  std::array<uint8_t, 128> t{};
  for (int c = 0; c < 128; ++c) {
    uint8_t f = 0;
    if (c >= 'A' && c <= 'Z') f = kLetter | kUpper;
    if (c >= 'a' && c <= 'z') f = kLetter;
    if (c >= '0' && c <= '9') f = kDigit;
    // Or-ing lets classes overlap: a tab ends up with both kSpace and kControl.
    if ((c >= 9 && c <= 13) || c == ' ') f |= kSpace;
    if (c < 32 || c == 127) f |= kControl;
    t[static_cast<size_t>(c)] = f;
  }
  return t;
}

constexpr std::array<uint8_t, 128> kTable = make_table();

}  // namespace

const uint8_t* table() { return kTable.data(); }

uint8_t flags(int ch) {
  // Only the low 16 bits count: 0x10041 is classified as 'A', while -1 becomes 0xFFFF and has no
  // flags.
  uint16_t w = static_cast<uint16_t>(ch);
  return w & 0xFF80 ? 0 : kTable[w];
}

bool upper(int ch) { return flags(ch) & kUpper; }
bool space(int ch) { return flags(ch) & kSpace; }

int lcase(int ch) { return upper(ch) ? (static_cast<uint16_t>(ch) | 0x20) : ch; }
int ucase(int ch) {
  return (flags(ch) & (kLetter | kUpper)) == kLetter ? (static_cast<uint16_t>(ch) & ~0x20) : ch;
}

}  // namespace vek::ctype
