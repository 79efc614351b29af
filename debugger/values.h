// How the debugger writes words, characters and strings.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace vek::debugger {

// "-1 (0xffff)", "65 (0x0041, 'A')": signed decimal, hex, and the
// character for a value from 0 to 255.
std::string word_text(uint16_t v);
// Decimal and hex only, for addresses: "63476 (0xf7f4)".
std::string address_text(uint16_t v);
// "0x00f4".
std::string hex(uint16_t v);
// 'A', '\n', '\000' as a C programmer reads them.
std::string char_literal(uint8_t c);
// The bytes between double quotes, escaped as in char_literal.
std::string string_literal(std::string_view bytes);

// A number as the user writes it: decimal (signed), 0x hex, or a VEK
// negative %n; nullopt-like false when `text` is none.
bool parse_number(std::string_view text, long* value);

}  // namespace vek::debugger
