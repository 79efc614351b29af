// Adjust mode: the input's layout is dropped and every token is placed by
// its layout flags: block and continuation indentation by tabs, blanks and
// tabs between tokens, line breaks at statement ends and near the line
// width, empty lines before top-level declarations, and nested tables one
// inner table per line.
#pragma once

#include <cstdint>

#include "prettyprint/output.h"
#include "prettyprint/tokenizer.h"

namespace vek::prettyprint {

class Layout {
 public:
  explicit Layout(Output& out) : out_(out) {}

  // Places and writes the token.
  void token(Token& t);
  // At the end of the input: a pending line break writes a new line.
  void finish();

 private:
  static constexpr int kTabWidth = 8;
  static constexpr int kLineWidth = 79;

  enum class Last : uint8_t { Other, Open, Close };  // the last flagless token

  void before(uint16_t& flags, const Token& t);
  void after(uint16_t flags, const Token& t);
  void new_line();
  void line_end();
  // A blank between tokens that the source kept apart and that would
  // read as one token when written together.
  bool fuse(const Token& t) const;

  Output& out_;
  int column_ = 0;
  int block_ = 0, continuation_ = 0;
  int nesting_ = 0;  // of tables within tables
  Last last_ = Last::Other;
  bool at_line_start_ = true, first_ = true;
  bool break_ = false;                                      // a line break is requested before the next token
  bool comma_break_ = false;                                // the next token begins a new line
  bool blank_ = false, tab_ = false, ident_blank_ = false;  // pending for the next token
  bool extra_line_end_ = false;
  bool no_break_ = false;  // the previous token keeps the next on its line
  bool after_comment_ = false;
  // The end of the previous token, for fuse().
  char previous_end_ = 0;
  Class previous_class_ = kOperator;
  char previous_text_[4] = {};  // an operator's text
};

}  // namespace vek::prettyprint
