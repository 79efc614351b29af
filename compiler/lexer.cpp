/*
 * Turns a byte stream into tokens, one for each call of scan(), which leaves the result in the
 * lexer's kind, text, length, value and op. Blanks and comments are skipped first, then the first
 * character selects the scanner for names, numbers, literals or operators. Input is refilled in
 * chunks, and the line counter advances with the newlines consumed, because diagnostics read it
 * through a pointer. The expect functions and skip_to() build on scan() to check syntax and
 * recover from errors.
 */
#include "compiler/lexer.h"

#include <cstdio>
#include <cstring>

#include "runtime/core/core.h"

namespace vek::compiler {

using vcode::Op;

// Row order matters to scan_operator(): operators sharing a first character stand together, a
// prefix before its extensions. The row of length 0 ends both searches. Binary operators have
// precedences 3 to 7, which arithmetic() compares.
const OperatorRow kOperators[] = {
    {6, 1, "+", kBinary, Op::ADD},
    {7, 1, "*", kBinary, Op::MUL},
    {0, 1, ";", kSemicolon, -1},
    {0, 1, ",", kComma, -1},
    {0, 1, "(", kLParen, -1},
    {0, 1, ")", kRParen, -1},
    {0, 1, "[", kLBracket, -1},
    {0, 1, "]", kRBracket, -1},
    {3, 1, "=", kBinary, Op::EQU},
    {5, 1, "&", kBinary, Op::BAND},
    {5, 1, "|", kBinary, Op::BOR},
    {5, 1, "^", kBinary, Op::BXOR},
    {0, 1, "@", kAddressOf, -1},
    {0, 1, "~", kUnary, Op::BNOT},
    {0, 1, ":", kColon, -1},
    {0, 2, "::", kByteSub, -1},
    {0, 2, ":=", kAssign, -1},
    {0, 1, "\\", kUnary, Op::LNOT},
    {1, 2, "\\/", kOr, -1},
    {3, 2, "\\=", kBinary, Op::NEQU},
    {4, 1, "<", kBinary, Op::LESS},
    {5, 2, "<<", kBinary, Op::BSHL},
    {4, 2, "<=", kBinary, Op::LTEQ},
    {4, 1, ">", kBinary, Op::GRTR},
    {5, 2, ">>", kBinary, Op::BSHR},
    {4, 2, ">=", kBinary, Op::GTEQ},
    {6, 1, "-", kBinary, Op::SUB},
    {0, 2, "->", kArrow, -1},
    {7, 1, "/", kBinary, Op::DIV},
    {2, 2, "/\\", kAnd, -1},
    {0, 1, ".", kDot, -1},
    {7, 2, "./", kBinary, Op::UDIV},
    {7, 2, ".*", kBinary, Op::UMUL},
    {4, 2, ".<", kBinary, Op::ULESS},
    {4, 3, ".<=", kBinary, Op::ULTEQ},
    {4, 2, ".>", kBinary, Op::UGRTR},
    {4, 3, ".>=", kBinary, Op::UGTEQ},
    {0, 1, "#", kHash, -1},
    {7, 3, "mod", kBinary, Op::MOD},
    {0, 0, "", kEof, -1},
};

namespace {

struct Keyword {
  const char* text;
  Tok kind;
};

// In alphabetical order; "mod" is delivered as its operator.
const Keyword kKeywords[] = {
    {"call", kCall},     {"class", kClass},   {"const", kConst},   {"decl", kDecl},     {"do", kDo},
    {"else", kElse},     {"end", kEnd},       {"for", kFor},       {"halt", kHalt},     {"iclass", kIclass},
    {"idecl", kIdecl},   {"ie", kIe},         {"if", kIf},         {"leave", kLeave},   {"loop", kLoop},
    {"mod", kBinary},    {"module", kModule}, {"object", kObject}, {"packed", kPacked}, {"public", kPublic},
    {"return", kReturn}, {"send", kSend},     {"struct", kStruct}, {"var", kVar},       {"while", kWhile},
};

// Index of the "mod" row in kOperators; it must change when rows are added or removed before that
// one.
constexpr int kModRow = 38;

bool is_letter(int c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '_'; }
bool is_digit(int c) { return c >= '0' && c <= '9'; }
bool is_space(int c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == 12; }

int digit_value(int c, int base) {
  int d = -1;
  if (is_digit(c))
    d = c - '0';
  else if (c >= 'a' && c <= 'f')
    d = c - 'a' + 10;
  else if (c >= 'A' && c <= 'F')
    d = c - 'A' + 10;
  // A digit too large for the base ends the number just as a non-digit does: "a" is 10 in base 16
  // but -1 in base 10.
  return d < base ? d : -1;
}

// The value of the character after a backslash; an escaped double quote
// carries bit 8 so that a string does not end at it.
int escape_value(int c) {
  int lower = (c >= 'A' && c <= 'Z') ? c + 32 : c;
  switch (lower) {
    case 'a': return 7;
    case 'b': return 8;
    case 'e': return 27;
    case 'f': return 12;
    case 'n': return 10;
    case 'q':
    case '"': return 0x122;
    case 'r': return 13;
    case 's': return 32;
    case 't': return 9;
    case 'v': return 11;
    default: return c;
  }
}

}  // namespace

// Registers the address of the line counter with the diagnostics, so the lexer must outlive any
// message that is reported through them.
Lexer::Lexer(Diagnostics& diag, int fd) : diag_(diag), fd_(fd) {
  diag_.line = &line;
  op_equals = findop2("=");
  op_minus = findop2("-");
  op_mod = findop2("mod");
  op_plus = findop2("+");
  op_times = findop2("*");
  op_or = findop2("|");
  op_tilde = findop2("~");
}

int Lexer::findop2(const char* t) {
  for (int i = 0; kOperators[i].length > 0; ++i)
    if (std::strcmp(kOperators[i].text, t) == 0) return i;
  diag_.fatal("bad name in findop2()", t);
}

// Moves the unread bytes to the front and reads a chunk behind them, so lookahead survives the
// refill. The ranges can overlap, hence memmove. A failed read is treated like the end of input.
void Lexer::refill() {
  int unread = end_ - pos_;
  std::memmove(buf_, buf_ + pos_, static_cast<size_t>(unread));
  pos_ = 0;
  end_ = unread;
  long n = core::read(fd_, buf_ + end_, kRefillChunk);
  if (n < 1)
    eof_ = true;
  else
    end_ += static_cast<int>(n);
  limit_ = end_ - kReserve;
}

// A "!" comment runs up to its newline, which is left for the next round to count.
void Lexer::skip_space() {
  for (;;) {
    int c = peek();
    if (is_space(c)) {
      if (c == '\n') ++line;
      advance();
    } else if (c == '!') {
      while ((c = peek()) >= 0 && c != '\n') advance();
    } else {
      return;
    }
  }
}

int Lexer::scan() {
  skip_space();
  int c = peek();
  text[0] = '\0';
  length = 0;
  // Names and literals keep -1 here, so that comparing op with an operator's row cannot match a
  // stale value.
  op = -1;
  if (c < 0) return kind = kEof;
  if (is_letter(c))
    scan_name(c);
  else if (is_digit(c) || c == '%')
    scan_number(c);
  else if (c == '\'')
    scan_char_literal();
  else if (c == '"')
    scan_string();
  else
    scan_operator(c);
  return kind;
}

void Lexer::scan_name(int c) {
  int n = 0;
  do {
    if (n == kTextMax) diag_.fatal("symbol too long");
    // Letters are folded to lower case before the keyword search, so keywords and symbols ignore
    // case.
    text[n++] = static_cast<char>((c >= 'A' && c <= 'Z') ? c + 32 : c);
    advance();
    c = peek();
  } while (is_letter(c) || is_digit(c));
  text[n] = '\0';
  length = n;
  kind = kSymbol;
  for (const Keyword& k : kKeywords) {
    // The list is alphabetical, so once its first letter is past that of the name no later entry
    // can match.
    if (k.text[0] > text[0]) break;
    if (k.text[0] == text[0] && std::strcmp(k.text, text) == 0) {
      kind = k.kind;
      if (kind == kBinary) op = kModRow;
      break;
    }
  }
}

// Reads decimal, 0x hexadecimal or 0b binary digits, with "%" as a minus sign that belongs to the
// literal.
void Lexer::scan_number(int c) {
  bool negative = c == '%';
  if (negative) {
    advance();
    c = peek();
  }
  int base = 10;
  if (c == '0') {
    advance();
    c = peek();
    if (c == 'x' || c == 'X')
      base = 16;
    else if (c == 'b' || c == 'B')
      base = 2;
    if (base != 10) {
      advance();
      c = peek();
    }
  }
  uint16_t v = 0;
  bool reported = false;
  for (int d; (d = digit_value(c, base)) >= 0; c = peek()) {
    advance();
    uint32_t wide = static_cast<uint32_t>(v) * static_cast<uint32_t>(base) + static_cast<uint32_t>(d);
    v = static_cast<uint16_t>(wide);
    // Hexadecimal may use all 16 bits, so 0xFFFF is accepted and becomes -1; decimal and binary
    // stop at 32767. The test precedes negation, so %32768 is reported too.
    bool out = wide > 0xFFFF || (base != 16 && (v & 0x8000));
    if (out && !reported) {
      diag_.error("number out of range");
      reported = true;
    }
  }
  if (negative) v = static_cast<uint16_t>(-v);
  value = static_cast<int16_t>(v);
  kind = kNumber;
}

int Lexer::scan_character() {
  int c = peek();
  if (c < 0) return -1;
  advance();
  if (c == '\n') ++line;
  // An unescaped character is returned as read, so a bare double quote is 0x22 while an escaped
  // one is 0x122.
  if (c != '\\') return c;
  c = peek();
  if (c < 0) return -1;
  advance();
  if (c == '\n') ++line;
  return escape_value(c);
}

void Lexer::scan_char_literal() {
  advance();  // the quote
  int c = scan_character();
  // The mask drops the marker bit of an escaped double quote, giving 34.
  value = c < 0 ? 0 : (c & 0xFF);
  kind = kNumber;
  int close = peek();
  if (close >= 0) {
    advance();
    if (close == '\n') ++line;
  }
  if (close != '\'') diag_.error("missing '''");
}

void Lexer::scan_string() {
  advance();  // the opening quote
  int n = 0;
  for (;;) {
    int c = scan_character();
    if (c < 0) diag_.fatal("unexpected EOF");
    // Only a bare quote matches here; an escaped one fails the test and is stored as 0x22 by the
    // mask below.
    if (c == '"') break;
    if (n == kTextMax - 1) diag_.fatal("string too long");
    text[n++] = static_cast<char>(c & 0xFF);
  }
  text[n] = '\0';
  length = n;
  kind = kString;
}

// Walks down the table while the input keeps extending the match. For ".<=", the "." row matches
// first, "<" then fails on "./" and ".*" and matches ".<", and "=" matches ".<=". The walk stops
// at a row no longer than the text already matched.
void Lexer::scan_operator(int c) {
  int match = -1;
  int i = 0;
  for (int row = 0; kOperators[row].length > i;) {
    if (kOperators[row].text[i] == c) {
      advance();
      c = peek();
      match = row;
      ++i;
      // A row matched only in part is no token yet, so the same row is tried with the next
      // character.
      if (kOperators[row].length > i) {
        match = -1;
        continue;
      }
    }
    ++row;
  }
  if (match < 0) {
    char name[8];
    std::snprintf(name, sizeof name, "0x%02X", static_cast<unsigned>(c) & 0xFF);
    diag_.fatal("bad input character", name);
  }
  kind = kOperators[match].kind;
  op = match;
}

// Stops with the wanted token current, not consumed. Running out of input is fatal, which also
// keeps the loop from scanning forever.
void Lexer::skip_to(int k) {
  while (kind != k) {
    if (kind == kEof) diag_.fatal("EOF found in error recovery");
    scan();
  }
}

// On a mismatch the token stays in place, so the caller can go on as if the missing one had been
// there.
bool Lexer::expect(int k, const char* message) {
  if (kind == k) {
    scan();
    return true;
  }
  diag_.error(message);
  return false;
}

bool Lexer::expect_comma(bool consume) {
  if (kind == kComma) {
    if (consume) scan();
    return true;
  }
  diag_.error("missing ','");
  return false;
}

bool Lexer::expect_equals() {
  if (is_op(op_equals)) {
    scan();
    return true;
  }
  diag_.error("missing '='");
  return false;
}

// On failure the rest of the statement is skipped, semicolon included, so the caller should return
// without scanning further.
bool Lexer::want_symbol(const char* message) {
  if (kind == kSymbol) return true;
  diag_.error(message ? message : "symbol expected");
  skip_to(kSemicolon);
  scan();
  return false;
}

}  // namespace vek::compiler
