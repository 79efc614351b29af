// Numbers as the statements write them: an optional sign and a decimal,
// $hexadecimal or character constant, worth a 16-bit word.
#pragma once

#include <cstdint>
#include <string_view>

#include "asm86/diagnostics.h"
#include "asm86/lexer.h"

namespace vek::asm86 {

struct Number {
  int32_t value = 0;      // −32768 to 65535
  std::string_view text;  // sign and digits, for messages
};

// True when the next token starts a number. Nothing is consumed when
// `required` is false and no number follows; a sign without a number fails
// with "invalid number", a value beyond a word with "value too big".
bool parse_number(Lexer& lex, Diagnostics& diag, Number& n, bool required = false);

// The text from the first byte of `a` to the last of `b`: tokens of a line
// lie one behind the other in the token buffer.
inline std::string_view span(std::string_view a, std::string_view b) {
  return std::string_view(a.data(), static_cast<size_t>(b.data() + b.size() - a.data()));
}

}  // namespace vek::asm86
