// The tokenizer: one token of the VEK source per call, with its class and
// layout flags. Outside adjust mode the white space between tokens goes to
// the output as it stands, so that the input's layout passes through.
#pragma once

#include <cstdint>

#include "prettyprint/report.h"
#include "prettyprint/tables.h"
#include "runtime/classlib/viostream.h"

namespace vek::prettyprint {

class Output;

// Identifiers, numbers and comments; a string literal holds at most 127
// characters between its quotes.
inline constexpr uint16_t kTokenLength = 128;
inline constexpr uint16_t kStringLength = 127;

struct Token {
  Class cls = kOperator;
  uint16_t flags = 0;
  uint16_t length = 0;
  bool spaced = false;  // white space stood before it in the source
  char text[kStringLength + 3];
};

class Tokenizer {
 public:
  // echo receives the skipped white space; none in adjust mode.
  Tokenizer(io::Stream& in, Report& report, Output* echo) : in_(in), report_(report), echo_(echo) {}

  // Reads the next token into t; false at the end of the input.
  bool next(Token& t);

 private:
  // The next byte (-1 at the end); a line end read raises the line counter
  // and one given back lowers it again.
  int get() {
    const int c = held_ ? back_[--held_] : in_.readc();
    if (c == '\n') report_.next_line();
    return c;
  }
  void unget(int c);
  // Appends c, failing with "token too long" beyond limit characters.
  void take(Token& t, int c, uint16_t limit = kTokenLength);

  void identifier(Token& t, int c);
  void number(Token& t, int c);
  void character(Token& t);
  void string(Token& t);
  void comment(Token& t);
  void op(Token& t, int c);

  io::Stream& in_;
  Report& report_;
  Output* echo_;
  int back_[2];
  int held_ = 0;
};

}  // namespace vek::prettyprint
