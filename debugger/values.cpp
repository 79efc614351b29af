/*
 * Formats 16-bit words, bytes and strings for display, and reads back the numbers a user types.
 * Both quoted forms go through escape and pass it their own quote, so an apostrophe stays bare in
 * a string and a double quote in a character; both word formats share hex.
 */
#include "debugger/values.h"

#include <cstdio>

namespace vek::debugger {

namespace {

// The escapes inside quotes; empty when the byte stands for itself.
std::string escape(uint8_t c, char quote) {
  switch (c) {
    case '\n': return "\\n";
    case '\t': return "\\t";
    case '\r': return "\\r";
    case '\\': return "\\\\";
    default: break;
  }
  if (c == static_cast<uint8_t>(quote)) return std::string("\\") + quote;
  // Always three octal digits, the most a C escape takes: byte 1 followed by the character 2 gives
  // \0012, which still reads as two characters.
  if (c < 32 || c > 126) {
    char buf[8];
    std::snprintf(buf, sizeof buf, "\\%03o", c);
    return buf;
  }
  return std::string(1, static_cast<char>(c));
}

}  // namespace

std::string hex(uint16_t v) {
  char buf[8];
  std::snprintf(buf, sizeof buf, "0x%04x", v);
  return buf;
}

std::string word_text(uint16_t v) {
  std::string s = std::to_string(static_cast<int16_t>(v)) + " (" + hex(v);
  if (v <= 255) s += ", " + char_literal(static_cast<uint8_t>(v));
  return s + ")";
}

std::string address_text(uint16_t v) { return std::to_string(v) + " (" + hex(v) + ")"; }

std::string char_literal(uint8_t c) { return "'" + escape(c, '\'') + "'"; }

std::string string_literal(std::string_view bytes) {
  std::string s = "\"";
  for (char c : bytes) s += escape(static_cast<uint8_t>(c), '"');
  return s + "\"";
}

// On failure *value is left untouched. The sign comes before the prefix, so -0x10 gives -16; a
// bare 0x stays decimal and fails at the x.
bool parse_number(std::string_view text, long* value) {
  if (text.empty()) return false;
  bool negative = false;
  if (text[0] == '-' || text[0] == '%') {
    negative = true;
    text.remove_prefix(1);
  }
  int base = 10;
  if (text.size() > 2 && text[0] == '0' && (text[1] == 'x' || text[1] == 'X')) {
    base = 16;
    text.remove_prefix(2);
  }
  if (text.empty()) return false;
  long v = 0;
  for (char c : text) {
    int d = c >= '0' && c <= '9'   ? c - '0'
            : c >= 'a' && c <= 'f' ? c - 'a' + 10
            : c >= 'A' && c <= 'F' ? c - 'A' + 10
                                   : 99;
    if (d >= base) return false;
    v = v * base + d;
    // Checked after each digit, so v cannot overflow. Values up to 1048575 pass, so success does
    // not mean the number fits 16 bits.
    if (v > 0xFFFFF) return false;
  }
  *value = negative ? -v : v;
  return true;
}

}  // namespace vek::debugger
