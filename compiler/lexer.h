// The lexer: tokens from standard input through a refilled buffer, with the
// operator and keyword tables and the error-recovery operations.
#pragma once

#include <cstdint>

#include "compiler/diagnostics.h"
#include "vcode/vcode.h"

namespace vek::compiler {

// Token kinds; the operator kinds are the numbers the operator table holds.
enum Tok : int {
  kEof = -1,
  kSymbol = 0,
  kNumber,
  kString,
  kAddressOf,
  kAssign,
  kBinary,
  kByteSub,
  kColon,
  kComma,
  kArrow,
  kAnd,
  kOr,
  kDot,
  kLBracket,
  kLParen,
  kHash,
  kRBracket,
  kRParen,
  kSemicolon,
  kUnary,
  kCall,  // keywords from here on
  kClass,
  kConst,
  kDecl,
  kDo,
  kElse,
  kEnd,
  kFor,
  kHalt,
  kIclass,
  kIdecl,
  kIe,
  kIf,
  kLeave,
  kLoop,
  kModule,
  kObject,
  kPacked,
  kPublic,
  kReturn,
  kSend,
  kStruct,
  kVar,
  kWhile,
};

struct OperatorRow {
  int8_t precedence;  // binary operators only
  int8_t length;      // 0 ends the table
  const char* text;
  Tok kind;
  int8_t op;  // the Vcode instruction, −1 for punctuation
};
// Every operator of two or three characters follows its shorter prefix.
extern const OperatorRow kOperators[];

class Lexer {
 public:
  static constexpr int kTextMax = 128;

  Lexer(Diagnostics& diag, int fd);

  // Reads the next token into the token state and returns its kind.
  int scan();

  // The current token.
  int kind = kEof;
  char text[kTextMax + 1] = {};
  int length = 0;  // of text (strings may hold NULs)
  int value = 0;   // numbers and character literals, 16 bits
  int op = -1;     // operator table row
  int line = 1;

  bool is(int k) const { return kind == k; }
  bool is_op(int row) const { return (kind == kBinary || kind == kUnary) && op == row; }

  // Error recovery: read until the current token has the kind (fatal at the
  // end of input), or read exactly one token.
  void skip_to(int k);
  void skip_one() { scan(); }
  // Reads past a token of the kind, or reports the message and reads nothing.
  bool expect(int k, const char* message);
  bool expect_semicolon() { return expect(kSemicolon, "missing ';'"); }
  bool expect_lparen() { return expect(kLParen, "missing '('"); }
  bool expect_rparen() { return expect(kRParen, "missing ')'"); }
  bool expect_rbracket() { return expect(kRBracket, "missing ']'"); }
  bool expect_comma(bool consume);
  bool expect_equals();
  // True at a symbol; otherwise reports, skips past the next ';' and fails.
  bool want_symbol(const char* message = nullptr);

  // The operator table row with that text; fatal when there is none.
  int findop2(const char* text);
  // The rows the parser compares against, looked up at start-up.
  int op_equals = -1, op_minus = -1, op_mod = -1, op_plus = -1, op_times = -1, op_or = -1, op_tilde = -1;

 private:
  static constexpr int kBufferSize = 1026;
  static constexpr int kRefillChunk = 512;
  static constexpr int kReserve = 129;  // a whole token fits behind the refill limit

  int peek() {
    if (pos_ >= limit_ && !eof_) refill();
    return pos_ < end_ ? buf_[pos_] : -1;
  }
  void advance() { ++pos_; }
  void refill();
  void skip_space();
  void scan_name(int c);
  void scan_number(int c);
  int scan_character();  // one possibly escaped character; −1 at the end
  void scan_char_literal();
  void scan_string();
  void scan_operator(int c);

  Diagnostics& diag_;
  int fd_;
  uint8_t buf_[kBufferSize];
  int pos_ = 0, end_ = 0, limit_ = 0;
  bool eof_ = false;
};

}  // namespace vek::compiler
