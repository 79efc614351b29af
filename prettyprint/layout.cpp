/*
 * Places tokens by their flags and by what the previous token left pending. For each token,
 * before() settles breaks, indentation and blanks, the text is written, and after() records the
 * state for the next one, so the three must run in that order. finish() belongs after the last
 * token.
 */
#include "prettyprint/layout.h"

#include <cstring>
#include <string_view>

namespace vek::prettyprint {

using namespace layout_flag;

namespace {

bool word_char(char c) {
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_';
}

// Whether some operator begins with `text` followed by c.
bool operator_goes_on(std::string_view text, char c) {
  // The table ends at an entry of length 0.
  for (const Operator* o = kOperators; o->length; ++o)
    if (o->length > text.size() && std::string_view(o->text).starts_with(text) && o->text[text.size()] == c)
      return true;
  return false;
}

}  // namespace

void Layout::token(Token& t) {
  uint16_t flags = t.flags;
  before(flags, t);
  out_.token(t);
  after(flags, t);
}

void Layout::before(uint16_t& flags, const Token& t) {
  if (flags & kIsComment) break_ = false;
  // The limit is 79 - 1 = 78: at column 70 a token of 7 characters stays, while one of 8 asks for
  // a break.
  if (column_ + t.length >= kLineWidth - 1) break_ = true;
  if (comma_break_ && !(flags & kIsComment)) break_ = true;
  comma_break_ = false;
  // Done before new_line() below, so that a closing token already stands one level further left.
  if (flags & kOutdent) {
    if (block_ > 0)
      --block_;
    else
      extra_line_end_ = true;
  }
  if ((flags & kEndContinue) && continuation_ > 0) --continuation_;
  if ((flags & kTopLevel) && (break_ || (flags & kNewLine)) && block_ == 0 && continuation_ == 0 &&
      !after_comment_)
    flags |= kEmptyLine;
  // line_end() ends the current line and new_line() the empty one. It also sets at_line_start_,
  // which keeps the next test from adding a third.
  if ((flags & kEmptyLine) && !first_ && !no_break_) {
    line_end();
    new_line();
    break_ = false;
  }
  if (((flags & kNewLine) || break_) && !at_line_start_ && !no_break_) new_line();
  break_ = false;

  const bool ident = ident_blank_ && (flags & kIdentifier);
  bool blank_written = false;
  if (((flags & kBlankBefore) || blank_ || ident) && !at_line_start_) {
    if (blank_ && tab_) {
      out_.put('\t');
      // Moves to the next multiple of 8: from column 10 to 16, and from 16 to 24.
      column_ = (column_ / kTabWidth + 1) * kTabWidth;
    } else {
      out_.put(' ');
      ++column_;
    }
    blank_written = true;
  }
  // The source had white space here; keep one blank where the two tokens
  // would otherwise read as one.
  if (!blank_written && !at_line_start_ && fuse(t)) {
    out_.put(' ');
    ++column_;
  }
  if (extra_line_end_) {
    line_end();
    at_line_start_ = true;
    extra_line_end_ = false;
  }
}

void Layout::after(uint16_t flags, const Token& t) {
  column_ += t.length;
  if (flags & kIndent) ++block_;
  if (flags & kContinue) ++continuation_;
  at_line_start_ = false;
  first_ = false;

  // Two '[' in a row raise nesting_, two ']' in a row lower it. In [[1,2],[3,4]] the second '['
  // makes it 1 and the last ']' makes it 0 again. A comma with flags leaves last_ at Close, so the
  // one between the inner tables requests a new line.
  if (flags == 0) {
    const bool open = t.length == 1 && t.text[0] == '[';
    const bool close = t.length == 1 && t.text[0] == ']';
    if (open && last_ == Last::Open) ++nesting_;
    if (close && last_ == Last::Close && nesting_ > 0) --nesting_;
    last_ = open ? Last::Open : close ? Last::Close : Last::Other;
  }
  ident_blank_ = flags & kBlankIdent;
  blank_ = flags & kBlankAfter;
  tab_ = blank_ && (flags & kTab);
  if (nesting_ > 0 && last_ == Last::Close && t.length == 1 && t.text[0] == ',') comma_break_ = true;
  after_comment_ = flags & kIsComment;
  if (flags & kEndLine) {
    blank_ = tab_ = ident_blank_ = false;
    break_ = true;
  }
  no_break_ = flags & kNoBreak;

  // Needs a token of at least one character.
  previous_end_ = t.text[t.length - 1];
  previous_class_ = t.cls;
  // Up to 3 characters fit beside the terminator. A longer operator leaves the text empty, and
  // fuse() then asks whether any operator begins with the next character.
  const size_t n = t.cls == kOperator && t.length < sizeof previous_text_ ? t.length : 0;
  std::memcpy(previous_text_, t.text, n);
  previous_text_[n] = '\0';
}

bool Layout::fuse(const Token& t) const {
  if (!t.spaced) return false;  // the source wrote them together itself
  const char c = t.text[0];
  if (previous_class_ == kOperator) return operator_goes_on(previous_text_, c);
  // A name, keyword or number runs on into a following one; so does a
  // lone "%" into digits.
  return (word_char(previous_end_) || previous_end_ == '%') && word_char(c);
}

// Leaves at_line_start_ to the caller.
void Layout::line_end() {
  out_.put('\n');
  column_ = 0;
}

void Layout::new_line() {
  line_end();
  for (int i = 0; i < block_ + continuation_; ++i) {
    out_.put('\t');
    column_ += kTabWidth;
  }
  at_line_start_ = true;
}

void Layout::finish() {
  if (break_) new_line();
}

}  // namespace vek::prettyprint
