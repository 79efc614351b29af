#include "prettyprint/tokenizer.h"

#include <string_view>

#include "prettyprint/output.h"
#include "runtime/classlib/vctype.h"

namespace vek::prettyprint {

namespace {

bool is_letter(int c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '_'; }
bool is_digit(int c) { return c >= '0' && c <= '9'; }
bool is_hex(int c) { return is_digit(c) || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F'); }
bool is_space(int c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f'; }

}  // namespace

void Tokenizer::unget(int c) {
  if (c < 0) return;  // the stream stays at its end
  if (c == '\n') report_.set_line(report_.line() - 1);
  back_[held_++] = c;
}

void Tokenizer::take(Token& t, int c, uint16_t limit) {
  if (t.length >= limit) report_.fail(Message::TokenTooLong);
  t.text[t.length++] = static_cast<char>(c);
}

bool Tokenizer::next(Token& t) {
  int c = get();
  t.spaced = false;
  while (is_space(c)) {
    t.spaced = true;
    if (echo_) echo_->source(static_cast<char>(c));
    c = get();
  }
  if (c < 0) return false;
  t.length = 0;
  t.flags = kLiteralFlags;
  if (c == '!') {
    t.cls = kComment;
    t.flags = kCommentFlags;
    take(t, c);
    comment(t);
  } else if (is_letter(c)) {
    identifier(t, c);
  } else if (is_digit(c) || c == '%') {
    t.cls = kNumber;
    number(t, c);
  } else if (c == '\'') {
    t.cls = kNumber;
    take(t, c);
    character(t);
  } else if (c == '"') {
    t.cls = kString;
    take(t, c);
    string(t);
  } else {
    op(t, c);
  }
  return true;
}

void Tokenizer::comment(Token& t) {
  for (;;) {
    int c = get();
    if (c == '\r') {
      // A CR LF line end is white space, not part of the comment.
      const int d = get();
      unget(d);
      if (d == '\n') {
        unget(c);
        return;
      }
    } else if (c < 0 || c == '\n') {
      unget(c);
      return;
    }
    take(t, c);
  }
}

void Tokenizer::identifier(Token& t, int c) {
  char lower[kTokenLength];
  do {
    take(t, c);
    lower[t.length - 1] = static_cast<char>(ctype::lcase(c));
    c = get();
  } while (is_letter(c) || is_digit(c));
  unget(c);
  const int flags = keyword_flags(std::string_view(lower, t.length));
  t.cls = flags < 0 ? kSymbol : kKeyword;
  t.flags = flags < 0 ? kIdentifierFlags : static_cast<uint16_t>(flags);
}

void Tokenizer::number(Token& t, int c) {
  if (c == '%') {
    take(t, c);
    c = get();
  }
  bool hex = false;
  if (c == '0') {
    take(t, c);
    c = get();
    if (c == 'x' || c == 'X') {
      hex = true;
      take(t, c);
      c = get();
    }
  }
  while (hex ? is_hex(c) : is_digit(c)) {
    take(t, c);
    c = get();
  }
  unget(c);
}

void Tokenizer::character(Token& t) {
  int c = get();
  if (c < 0) report_.fail(Message::MissingQuote);
  take(t, c);
  if (c == '\\') {
    c = get();
    if (c < 0) report_.fail(Message::MissingQuote);
    take(t, c);
  }
  if (get() != '\'') report_.fail(Message::MissingQuote);
  take(t, '\'');
}

void Tokenizer::string(Token& t) {
  // The quotes around the text do not count against its limit.
  constexpr uint16_t limit = kStringLength + 1;
  for (;;) {
    int c = get();
    if (c < 0) report_.fail(Message::UnexpectedEof);
    if (c == '"') break;
    take(t, c, limit);
    if (c == '\\') {
      c = get();
      if (c < 0) report_.fail(Message::UnexpectedEof);
      take(t, c, limit);
    }
  }
  take(t, '"', limit + 1);
}

void Tokenizer::op(Token& t, int c) {
  // Walk the table, taking a character whenever the entry at hand goes on
  // with it; an entry not yet complete is tried again with the next one.
  // Every longer operator follows its shorter prefix, so what was taken is
  // always the last complete candidate.
  const int first = c;
  const Operator* found = nullptr;
  uint16_t n = 0;
  for (size_t i = 0; kOperators[i].length > n;) {
    const Operator& e = kOperators[i];
    if (static_cast<unsigned char>(e.text[n]) != c) {
      ++i;
      continue;
    }
    t.text[n++] = static_cast<char>(c);
    c = get();
    if (e.length == n) {
      found = &e;
      ++i;
    }
  }
  unget(c);
  if (!found) report_.fail(Message::BadCharacter, first);
  t.length = n;
  t.cls = found->cls;
  t.flags = found->flags;
}

}  // namespace vek::prettyprint
