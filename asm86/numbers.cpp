/*
 * Reads an optional sign and a number token from the lexer, applies the sign and only then checks
 * the range.
 */
#include "asm86/numbers.h"

namespace vek::asm86 {

bool parse_number(Lexer& lex, Diagnostics& diag, Number& n, bool required) {
  Token sign{};
  bool has_sign = lex.at(Tok::Plus) || lex.at(Tok::Minus);
  if (has_sign) {
    sign = lex.next();
  } else if (!lex.at(Tok::Number)) {
    if (required) diag.fail(Msg::InvalidNumber);
    return false;
  }
  if (!lex.at(Tok::Number)) diag.fail(Msg::InvalidNumber);
  Token t = lex.next();
  n.text = has_sign ? span(sign.text, t.text) : t.text;
  int32_t v = static_cast<int32_t>(t.value);
  if (sign.kind == Tok::Minus) v = -v;
  // The limits cover signed and unsigned words alike: -1 and $FFFF both pass, -40000 does not.
  if (v < -32768 || v > 65535) diag.fail(Msg::ValueTooBig, n.text);
  n.value = v;
  return true;
}

}  // namespace vek::asm86
