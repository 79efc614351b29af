// The source and its tokens, one line at a time. Token texts share a
// buffer of 128 bytes that is reset at each line end; a string is kept with
// its escapes resolved and a NUL behind it.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>

#include "asm86/diagnostics.h"

namespace vek::asm86 {

// The input buffer: standard input read in chunks of up to 512 bytes, each
// appended behind the unread rest once 129 or fewer bytes remain, so that a
// whole line of 128 characters always lies in the buffer.
class Source {
 public:
  Source(int fd, Diagnostics& diag) : fd_(fd), diag_(diag) {}

  // The next byte, or −1 at the end of the input.
  int peek() {
    if (end_ - pos_ <= kKeep && !eof_) refill();
    return pos_ < end_ ? buf_[pos_] : -1;
  }
  int get() {
    int c = peek();
    if (c >= 0) ++pos_;
    return c;
  }

 private:
  static constexpr size_t kKeep = 129, kChunk = 512;
  void refill();

  int fd_;
  Diagnostics& diag_;
  uint8_t buf_[kKeep + kChunk];
  size_t pos_ = 0, end_ = 0;
  bool eof_ = false;
};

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
