/*
 * Splits the input into tokens with one token of look-ahead. Source supplies bytes from a sliding
 * buffer, and scan() picks the kind of token by its first byte and lets name(), number(),
 * character() or string() read the rest. Token texts are views into text_, so they must not be
 * used after new_line() resets it. Once a line end has been read, it is returned again and again
 * until new_line() is called.
 */
#include "asm86/lexer.h"

#include <cstring>

#include "runtime/core/core.h"

namespace vek::asm86 {

void Source::refill() {
  size_t rest = end_ - pos_;
  // The ranges may overlap, hence memmove. peek() calls this with at most kKeep unread bytes, so a
  // full chunk fits behind them.
  std::memmove(buf_, buf_ + pos_, rest);
  pos_ = 0;
  end_ = rest;
  long n = core::read(fd_, buf_ + end_, kChunk);
  // A source that cannot be read must not pass for a shorter one.
  if (n < 0) diag_.fatal(Msg::ReadFailed);
  // A read shorter than a chunk is not the end; a later peek() reads again.
  if (n == 0) eof_ = true;
  if (n > 0) end_ += static_cast<size_t>(n);
}

namespace {

bool is_letter(int c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }
bool is_digit(int c) { return c >= '0' && c <= '9'; }
bool starts_name(int c) { return is_letter(c) || c == '_' || c == '.'; }
bool continues_name(int c) { return starts_name(c) || is_digit(c); }
// The carriage return counts as blank, so lines ending in CR LF are read like the others.
bool is_blank(int c) { return c == ' ' || c == '\t' || c == '\r' || c == '\f'; }

int hex_digit(int c) {
  if (is_digit(c)) return c - '0';
  // Hexadecimal digits are upper case: $1f is read as the number 1 followed by the name f.
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

struct Escape {
  char letter;
  char value;
};
constexpr Escape kEscapes[] = {
    {'a', 7},   {'b', 8},  {'e', 27}, {'f', 12}, {'n', 10}, {'q', '"'},
    {'"', '"'}, {'r', 13}, {'s', 32}, {'t', 9},  {'v', 11},
};

struct Punctuation {
  char c;
  Tok kind;
};
constexpr Punctuation kPunctuation[] = {
    {',', Tok::Comma}, {':', Tok::Colon}, {'+', Tok::Plus}, {'-', Tok::Minus},
    {'*', Tok::Star},  {'@', Tok::At},    {'[', Tok::Open}, {']', Tok::Close},
};

constexpr uint32_t kTooBig = 0x10000;

uint32_t accumulate(uint32_t value, uint32_t radix, int digit) {
  value = value * radix + static_cast<uint32_t>(digit);
  // Once too big, a number stays so: 65536 times the radix is again above the limit, and more
  // digits cannot wrap it back into range.
  return value > 0xFFFF ? kTooBig : value;
}

}  // namespace

const Token& Lexer::peek() {
  if (!looked_) {
    look_ = scan();
    looked_ = true;
  }
  return look_;
}

Token Lexer::next() {
  peek();
  // The line end stays: only new_line() moves past it.
  if (look_.kind != Tok::Eol && look_.kind != Tok::End) looked_ = false;
  return look_;
}

bool Lexer::accept(Tok k) {
  if (!at(k)) return false;
  next();
  return true;
}

bool Lexer::at_line_end() {
  Tok k = peek().kind;
  return k == Tok::Eol || k == Tok::End;
}

void Lexer::skip_line() {
  // The line end is already consumed; reading on would swallow the next line.
  if (at_end_) {
    looked_ = true;
    look_ = Token{end_kind_, {}, 0};
    return;
  }
  int c;
  while ((c = source_.get()) >= 0 && c != '\n') {
  }
  at_end_ = true;
  end_kind_ = c < 0 ? Tok::End : Tok::Eol;
  look_ = Token{end_kind_, {}, 0};
  looked_ = true;
}

bool Lexer::new_line() {
  if (!at_end_) skip_line();
  if (end_kind_ == Tok::End) return false;
  // The count moves here and not when the line end is read, so errors found at the end of a
  // statement carry its own line.
  ++diag_.line;
  used_ = 0;
  looked_ = false;
  at_end_ = false;
  return true;
}

void Lexer::take(char c) {
  // The limit is on all token characters of the line together; blanks and comments do not count.
  if (used_ == kText) diag_.fatal(Msg::LineTooLong);
  text_[used_++] = c;
}

Token Lexer::scan() {
  if (at_end_) return Token{end_kind_, {}, 0};
  int c;
  for (;;) {
    c = source_.get();
    if (is_blank(c)) continue;
    // A comment stops before the newline, which the next turn of the loop reads as the line end.
    if (c == ';') {
      while (source_.peek() >= 0 && source_.peek() != '\n') source_.get();
      continue;
    }
    break;
  }
  if (c < 0 || c == '\n') {
    at_end_ = true;
    end_kind_ = c < 0 ? Tok::End : Tok::Eol;
    return Token{end_kind_, {}, 0};
  }
  Token t;
  size_t start = used_;
  if (starts_name(c)) {
    name(t, c);
  } else if (is_digit(c) || c == '$') {
    number(t, c);
  } else if (c == '\'') {
    character(t);
  } else if (c == '"') {
    string(t);
    t.text = std::string_view(text_ + start, used_ - start - 1);  // without the NUL
    return t;
  } else {
    const Punctuation* p = nullptr;
    for (const auto& q : kPunctuation)
      if (q.c == c && !p) p = &q;
    if (!p) {
      constexpr char kHex[] = "0123456789ABCDEF";
      // The byte is shown as two hexadecimal digits, as it may not be printable: '#' appears as
      // 23.
      const char code[] = {kHex[c >> 4 & 15], kHex[c & 15]};
      diag_.fatal(Msg::BadInputCharacter, std::string_view(code, 2));
    }
    take(static_cast<char>(c));
    t.kind = p->kind;
  }
  t.text = std::string_view(text_ + start, used_ - start);
  return t;
}

void Lexer::name(Token& t, int c) {
  t.kind = Tok::Name;
  take(static_cast<char>(c));
  while (continues_name(source_.peek())) take(static_cast<char>(source_.get()));
}

void Lexer::number(Token& t, int c) {
  t.kind = Tok::Number;
  take(static_cast<char>(c));
  if (c != '$') {
    t.value = static_cast<uint32_t>(c - '0');
    while (is_digit(source_.peek())) {
      c = source_.get();
      take(static_cast<char>(c));
      t.value = accumulate(t.value, 10, c - '0');
    }
    return;
  }
  if (hex_digit(source_.peek()) < 0) diag_.fail(Msg::InvalidNumber);
  while (hex_digit(source_.peek()) >= 0) {
    c = source_.get();
    take(static_cast<char>(c));
    t.value = accumulate(t.value, 16, hex_digit(c));
  }
}

// The character after a backslash.
int Lexer::escape() {
  int c = source_.get();
  for (const auto& e : kEscapes)
    if (e.letter == c) return e.value;
  // A character not in the table stands for itself, so a doubled backslash gives one backslash.
  return c;
}

void Lexer::character(Token& t) {
  t.kind = Tok::Number;
  take('\'');
  int c = source_.peek();
  // The newline is looked at but not taken; otherwise the recovery after the error would skip the
  // following line too.
  if (c < 0 || c == '\n') diag_.fail(Msg::MissingQuote);
  source_.get();
  take(static_cast<char>(c));
  if (c == '\\') {
    int e = source_.peek();
    if (e < 0 || e == '\n') diag_.fail(Msg::MissingQuote);
    // The text keeps the character as written, while the value comes from escape(): '\n' has the
    // value 10.
    take(static_cast<char>(e));
    c = escape();
  }
  t.value = static_cast<uint8_t>(c);
  if (source_.peek() != '\'') diag_.fail(Msg::MissingQuote);
  take(static_cast<char>(source_.get()));
}

void Lexer::string(Token& t) {
  t.kind = Tok::String;
  for (;;) {
    int c = source_.get();
    if (c < 0) diag_.fatal(Msg::UnexpectedEof);
    if (c == '"') break;
    if (c == '\\') {
      if (source_.peek() < 0) diag_.fatal(Msg::UnexpectedEof);
      // A backslash does not join lines: escape() returns the newline itself, which is stored and
      // has to be counted.
      if (source_.peek() == '\n') ++diag_.line;
      c = escape();
    } else if (c == '\n') {
      ++diag_.line;  // a string may run over a line end, which still counts
    }
    take(static_cast<char>(c));
  }
  // The NUL takes one of the 128 places, though scan() leaves it out of the text.
  take('\0');
}

}  // namespace vek::asm86
