/*
 * Handles NUL-terminated strings and the text form of 16-bit numbers on top of the core block
 * routines. The copy, compare and search functions measure their strings with length first and
 * then work on counted bytes. Both number conversions share one digit table, in which a digit's
 * index is its value.
 */
#include "runtime/classlib/vstring.h"

#include <algorithm>

#include "runtime/core/core.h"

namespace vek::str {

namespace {
constexpr char kDigits[] = "0123456789ABCDEF";
}

int length(const char* s) { return static_cast<int>(core::memscan(s, 0, kMaxLength)); }

void copy(char* dest, const char* src) { core::memcopy(dest, src, static_cast<size_t>(length(src)) + 1); }

void ncopy(int n, char* dest, const char* src) {
  if (n <= 0) return;
  core::memcopy(dest, src, static_cast<size_t>(std::min(n, length(src) + 1)));
  dest[n - 1] = '\0';
}

int compare(const char* a, const char* b) {
  // One byte past the shorter string's end differs, so this never reads
  // beyond it.
  return core::memcomp(a, b, static_cast<size_t>(std::max(length(a), length(b)) + 1));
}

int scan(const char* s, int ch) {
  return static_cast<int>(core::memscan(s, ch, static_cast<size_t>(length(s))));
}

int rscan(const char* s, int ch) {
  for (int i = length(s) - 1; i >= 0; --i)
    if (static_cast<unsigned char>(s[i]) == ch) return i;
  return -1;
}

int find(const char* s, const char* sub) {
  int ls = length(s), lsub = length(sub);
  // A sub longer than s makes the bound negative, so the loop never runs and the result is -1.
  for (int i = 0; i <= ls - lsub; ++i)
    if (core::memcomp(s + i, sub, static_cast<size_t>(lsub)) == 0) return i;
  return -1;
}

const char* digits() { return kDigits; }

char* numtostr(char* buf, Word value, int radix) {
  char* p = buf;
  if (radix < 0) {
    radix = -radix;
    if (value & 0x8000) {
      *p++ = '-';
      // Negated in 16 bits: 0xFFFB becomes 5, while 0x8000 stays 0x8000 and prints as 32768 after
      // the sign.
      value = static_cast<Word>(-value);
    }
  }
  if (radix < 2 || radix > 16) {
    *buf = '\0';
    return buf;
  }
  char* first = p;
  // Digits come out lowest first, hence the reversal below; testing at the end gives value 0 its
  // single "0".
  do {
    *p++ = kDigits[value % radix];
    value = static_cast<Word>(value / radix);
  } while (value);
  *p = '\0';
  std::reverse(first, p);
  return buf;
}

std::string numtostr(Word value, int radix) {
  char buf[18];
  return numtostr(buf, value, radix);
}

Word strtonum(const char* s, int radix, Word* lenp) {
  Word r = static_cast<Word>(radix) % 17;
  int i = 0;
  while (s[i] == ' ' || s[i] == '\t') ++i;
  bool negative = false;
  if (s[i] == '+') {
    ++i;
  } else if (s[i] == '-' || s[i] == '%') {
    negative = true;
    ++i;
  }
  // The limit is a signed word, as the index it is compared with.
  int limit = lenp && *lenp ? static_cast<int16_t>(*lenp) : kMaxLength;
  Word value = 0;
  while (i < limit) {
    // Searching just the first r digits makes the index the digit's value and stops at the NUL or
    // at a digit too large for the radix, such as '8' in radix 8.
    long d = core::memscan(kDigits, static_cast<unsigned char>(s[i]), r);
    if (d < 0) break;
    value = static_cast<Word>(value * r + d);
    ++i;
  }
  if (lenp) *lenp = static_cast<Word>(i);
  return negative ? static_cast<Word>(-value) : value;
}

}  // namespace vek::str
