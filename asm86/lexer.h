// Tokens of one line. Their texts share a buffer of 128 bytes that is
// reset at each line end; a string is kept with its escapes resolved and a
// NUL behind it.
#pragma once

#include <cstdint>
#include <string_view>

#include "asm86/diagnostics.h"
#include "asm86/source.h"

namespace vek::asm86 {

enum class Tok : uint8_t { End, Eol, Name, Number, String, Comma, Colon, Plus, Minus, Star, At, Open, Close };

struct Token {
  Tok kind = Tok::Eol;
  std::string_view text;  // as written; for a string its characters
  uint32_t value = 0;     // a number's value, 65536 for anything larger
};

class Lexer {
 public:
  Lexer(Source& source, Diagnostics& diag) : source_(source), diag_(diag) {}

  const Token& peek();
  Token next();
  bool at(Tok k) { return peek().kind == k; }
  bool accept(Tok k);
  bool at_line_end();
  // After an error: drops what is left of the line.
  void skip_line();
  // Moves to the next line; false at the end of the input.
  bool new_line();

 private:
  Token scan();
  void take(char c);  // appends to the token text
  int escape();
  void name(Token& t, int c);
  void number(Token& t, int c);
  void character(Token& t);
  void string(Token& t);

  static constexpr size_t kText = 128;
  Source& source_;
  Diagnostics& diag_;
  char text_[kText];
  size_t used_ = 0;
  Token look_;
  bool looked_ = false;
  bool at_end_ = false;  // the line end (or the input end) has been read
  Tok end_kind_ = Tok::Eol;
};

}  // namespace vek::asm86
