// Tokens as the compiled code shows them, the input buffer, and the
// lexer's diagnostics.
#include <gtest/gtest.h>

#include "compiler/test/support.h"

namespace compiler_test {
namespace {

// The body code of `VAR x, a, b; DO x := <expression>; END`.
std::string assigned(const std::string& expression) {
  // The globals are numbered from 2 in the order declared, so x is slot 2, a slot 3 and b slot 4.
  // Each table below relies on this when it expects SAVG 2, LDG 3 and LDG 4.
  auto c = compile("VAR x, a, b; DO x := " + expression + "; END");
  EXPECT_EQ(c.status, 0) << expression << "\n" << c.err;
  return body(c.listing);
}

// Values are signed 16-bit words: 0xFFFF is the bit pattern of -1, and % negates, so %0x10 gives
// -16 and %0x8000 stays -32768. Escape letters match in either case. An escape that has no meaning
// of its own gives its letter, as \x does, and the byte 0xE9 must come out as 233, not
// sign-extended to a negative number.
TEST(Lexer, NumbersAndCharacterLiterals) {
  struct Case {
    const char* literal;
    int value;
  } cases[] = {
      {"%1", -1},    {"%0x10", -16}, {"0b101", 5},   {"32767", 32767},    {"0xFFFF", -1},   {"0X1f", 31},
      {"0B11", 3},   {"007", 7},     {"%0", 0},      {"%0x8000", -32768}, {"'A'", 65},      {"'\\q'", 34},
      {"'\\Q'", 34}, {"'\"'", 34},   {"'\\\"'", 34}, {"'\\n'", 10},       {"'\\N'", 10},    {"'\\a'", 7},
      {"'\\b'", 8},  {"'\\e'", 27},  {"'\\f'", 12},  {"'\\r'", 13},       {"'\\s'", 32},    {"'\\t'", 9},
      {"'\\v'", 11}, {"'\\\\'", 92}, {"'\\''", 39},  {"'\\x'", 'x'},      {"'\xe9'", 0xE9},
  };
  for (const auto& c : cases)
    EXPECT_EQ(assigned(c.literal), "NUM " + std::to_string(c.value) + "\nSAVG 2\n") << c.literal;
}

// A shorter match would split a token: a.>=b has to become one UGTEQ, not .> followed by =. The
// opposite case is a<-b, where no longer operator fits, so it is < and then a negation of b.
TEST(Lexer, OperatorsAreMatchedLongestFirst) {
  struct Case {
    const char* expression;
    const char* code;
  } cases[] = {
      {"a.>=b", "LDG 3\nLDG 4\nUGTEQ\n"},
      {"a<-b", "LDG 3\nLDG 4\nNEG\nLESS\n"},
      {"a<=b", "LDG 3\nLDG 4\nLTEQ\n"},
      {"a<<b", "LDG 3\nLDG 4\nBSHL\n"},
      {"a>>b", "LDG 3\nLDG 4\nBSHR\n"},
      {"a.<b", "LDG 3\nLDG 4\nULESS\n"},
      {"a.<=b", "LDG 3\nLDG 4\nULTEQ\n"},
      {"a.>b", "LDG 3\nLDG 4\nUGRTR\n"},
      {"a./b", "LDG 3\nLDG 4\nUDIV\n"},
      {"a.*b", "LDG 3\nLDG 4\nUMUL\n"},
      {"a\\=b", "LDG 3\nLDG 4\nNEQU\n"},
      {"a MOD b", "LDG 3\nLDG 4\nMOD\n"},
      {"a^b|a&b", "LDG 3\nLDG 4\nBXOR\nLDG 3\nBOR\nLDG 4\nBAND\n"},
      {"\\a", "LDG 3\nLNOT\n"},
      {"~a", "LDG 3\nBNOT\n"},
  };
  // The a^b|a&b row also fixes grouping: the three operators bind equally and go left to right, so
  // BAND comes last, applied to the result of BOR.
  for (const auto& c : cases)
    EXPECT_EQ(assigned(c.expression), std::string(c.code) + "SAVG 2\n") << c.expression;
}

TEST(Lexer, NamesFoldCaseAndKeywordsAreRecognisedAtTheLastByte) {
  auto c = compile("VAR Foo; Do foo := FOO; eNd");
  EXPECT_EQ(c.status, 0) << c.err;
  EXPECT_EQ(body(c.listing), "LDG 2\nSAVG 2\n");
  // The first source ends right on the D of END, so the keyword has to be recognised when the
  // input stops instead of at a following byte. The others end in a newline or a comment, or
  // separate words with carriage return, form feed and tab.
  for (const char* src : {"DO END", "DO END\n", "DO END ! the end", "! only a comment\r\n\fDO\tEND"}) {
    auto d = compile(src);
    EXPECT_EQ(d.status, 0) << src << d.err;
    EXPECT_EQ(d.err, "");
  }
}

TEST(Lexer, StringsKeepEveryEscapeAcrossRefills) {
  // 127 escapes are 254 source bytes; the padding puts the literal across
  // the first and the second refill of the input buffer.
  std::string escapes;
  for (int i = 0; i < 127; ++i) escapes += "\\n";
  // Ten bytes precede the padding and six follow it, so the escapes start at offset 16 + pad. With
  // a pad of 300 they fill bytes 316 to 569. Varying the pad moves the place where a refill cuts
  // the literal, including between a backslash and its letter.
  for (size_t pad : {0, 300, 380, 450, 510, 700}) {
    std::string src = "VAR x; DO " + std::string(pad, ' ') + "x := \"" + escapes + "\"; END";
    auto c = compile(src);
    EXPECT_EQ(c.status, 0) << pad << c.err;
    std::string str = "STR 127 \"";
    // The listing shows a newline byte as the four characters \x0A, while STR counts it as one
    // byte, hence 127.
    for (int i = 0; i < 127; ++i) str += "\\x0A";
    EXPECT_EQ(body(c.listing), "DLAB 3\n" + str + "\"\nLDLAB 3\nSAVG 2\n") << pad;
  }
  // Both \" and \q stand for a quote, so the string is the five bytes a"b"c. The listing escapes
  // each quote again.
  auto q = compile("VAR x; DO x := \"a\\\"b\\qc\"; END");
  EXPECT_EQ(body(q.listing), "DLAB 3\nSTR 5 \"a\\\"b\\\"c\"\nLDLAB 3\nSAVG 2\n");
}

TEST(Lexer, LongSourcesAreReadWhole) {
  std::string src = "VAR x;\nDO\n";
  // This makes a source of about 50 KB in which each line differs from its neighbours, so a byte
  // lost or read twice at a refill changes the listing or breaks the compilation.
  for (int i = 0; i < 2000; ++i)
    src += "  x := x + " + std::to_string(i % 100) + "; ! line " + std::to_string(i) + "\n";
  src += "END\n";
  auto c = compile(src);
  // A fatal check, so that a failed compilation shows its diagnostics and not a comparison of two
  // very long listings.
  ASSERT_EQ(c.status, 0) << c.err;
  std::string expected;
  for (int i = 0; i < 2000; ++i) expected += "LDG 2\nNUM " + std::to_string(i % 100) + "\nADD\nSAVG 2\n";
  EXPECT_EQ(body(c.listing), expected);
}

// Each row gives the exact text on standard error. An out-of-range number is reported and
// compilation goes on, so those rows lack the final "terminating." line that follows the errors
// which stop it at once. The exit status is 1 in both cases.
TEST(Lexer, Diagnostics) {
  std::string long_name(129, 'n');
  std::string long_string(128, 's');
  struct Case {
    std::string source;
    std::string err;
  } cases[] = {
      {"VAR x; DO x := 32768; END", diag("1: number out of range")},
      {"VAR x; DO x := 0x10000; END", diag("1: number out of range")},
      {"VAR x; DO x := 0b1000000000000000; END", diag("1: number out of range")},
      // 6553 * 10 + 6 wraps to 0 without a wrong quotient; still too big.
      {"VAR x; DO x := 65536; END", diag("1: number out of range")},
      {"VAR x; DO x := 99999999; END", diag("1: number out of range")},
      {"VAR x;\nDO x := 'ab'; END", diag("2: missing '''") + diag("2: missing '''") + diag("2: missing ';'") +
                                        diag("2: bad statement") + diag("2: EOF found in error recovery") +
                                        "terminating.\r\n"},
      {"VAR " + long_name + "; DO END", diag("1: symbol too long") + "terminating.\r\n"},
      {"VAR x; DO x := \"" + long_string + "\"; END", diag("1: string too long") + "terminating.\r\n"},
      {"VAR x; DO x := \"open", diag("1: unexpected EOF") + "terminating.\r\n"},
      {"VAR x; DO x := \"open\\", diag("1: unexpected EOF") + "terminating.\r\n"},
      {"DO\n\x7f END", diag("2: bad input character: 0x7F") + "terminating.\r\n"},
      {"DO $ END", diag("1: bad input character: 0x24") + "terminating.\r\n"},
      {"DO END;", diag("1: end of file expected")},
      {"DO END;\n", diag("1: end of file expected")},
      {"MODULE io();\n\nDO END END", diag("*io*: 3: end of file expected")},
  };
  for (const auto& c : cases) {
    auto r = compile(c.source);
    // Only the first 60 bytes of the source are shown, as some rows hold names or strings of over
    // a hundred characters.
    EXPECT_EQ(r.err, c.err) << c.source.substr(0, 60);
    EXPECT_EQ(r.status, 1) << c.source.substr(0, 60);
  }
  std::string name128(128, 'n');
  std::string string127(127, 's');
  // The longest lengths allowed, one below the refused ones above: a name of 128 characters and a
  // string of 127.
  auto ok = compile("VAR " + name128 + "; DO " + name128 + " := \"" + string127 + "\"; END");
  EXPECT_EQ(ok.status, 0) << ok.err;
}

TEST(Lexer, TheTwentiethErrorIsFatal) {
  std::string src = "DO\n";
  for (int i = 0; i < 25; ++i) src += "1;\n";
  src += "END\n";
  auto r = compile(src);
  std::string expected;
  for (int line = 2; line <= 21; ++line) expected += diag(std::to_string(line) + ": bad statement");
  expected += diag("21: too many errors") + "terminating.\r\n";
  EXPECT_EQ(r.err, expected);
  EXPECT_EQ(r.status, 1);
}

}  // namespace
}  // namespace compiler_test
