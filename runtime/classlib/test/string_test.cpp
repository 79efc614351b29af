/*
 * Checks the C string functions, the number conversions in both directions and the scanner built
 * on them. Most tests run a table of inputs whose expected values include the odd results callers
 * may rely on, such as wrapped numbers, stop positions and empty results for a bad radix. The
 * scanner tests come last because they combine the rest: sscan finds its fields with scan and
 * reads its numbers with strtonum.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "runtime/classlib/vstring.h"

using namespace vek;
using str::Word;

namespace {

TEST(String, LengthCopyCompare) {
  EXPECT_EQ(str::length(""), 0);
  EXPECT_EQ(str::length("abc"), 3);
  std::string big(40000, 'x');
  EXPECT_EQ(str::length(big.c_str()), -1);

  char d[8] = "zzzzzzz";
  str::copy(d, "abc");
  // The fifth byte shows that copy stops after the terminator.
  EXPECT_EQ(std::string(d, 5), std::string("abc\0z", 5));

  // n counts the terminator, and byte n - 1 is set to zero even when the text ended earlier. With
  // n = 6, "abc" ends at byte 3, byte 4 keeps its '#' and byte 5 becomes zero. An n of 0 or less
  // stores nothing.
  struct {
    int n;
    const char* src;
    const char* expect;  // the 6 bytes of dest afterwards
  } ncopies[] = {
      {0, "abc", "######"},  {-1, "abc", "######"},  {2, "abc", "a\0####"},
      {4, "abc", "abc\0##"}, {6, "abc", "abc\0#\0"}, {1, "", "\0#####"},
  };
  for (const auto& c : ncopies) {
    char buf[6];
    std::memset(buf, '#', sizeof buf);
    str::ncopy(c.n, buf, c.src);
    EXPECT_EQ(std::string(buf, 6), std::string(c.expect, 6)) << c.n << " " << c.src;
  }

  // The result is the difference of the first unequal bytes, kept in a signed byte: 0x61 - 0xE1 is
  // -128, but 0xFF - 0x01 is 254 and comes out as -2. Its sign is therefore not always the order
  // of the bytes.
  struct {
    const char *a, *b;
    int expect;
  } compares[] = {
      {"abc", "abc", 0},   {"", "", 0},        {"abc", "abd", -1},  {"abd", "abc", 1},
      {"ab", "abc", -'c'}, {"abc", "ab", 'c'}, {"a", "\xE1", -128}, {"\xFF", "\x01", -2},
  };
  for (const auto& c : compares) EXPECT_EQ(str::compare(c.a, c.b), c.expect) << c.a << " " << c.b;
}

TEST(String, ScanRscanFind) {
  EXPECT_EQ(str::scan("a/b/c", '/'), 1);
  EXPECT_EQ(str::scan("a/b/c", 0x12F), 1);  // the low byte counts
  EXPECT_EQ(str::scan("abc", 'x'), -1);
  // The terminator is not found. sscan depends on this: a %S at the end of a format looks for 0,
  // gets -1 and takes the rest.
  EXPECT_EQ(str::scan("abc", 0), -1);
  EXPECT_EQ(str::rscan("a/b/c", '/'), 3);
  EXPECT_EQ(str::rscan("a/b/c", 0x12F), -1);  // the whole word counts
  // Bytes compare as unsigned, so 0xE9 matches even where char is signed.
  EXPECT_EQ(str::rscan("\xE9x", 0xE9), 0);
  EXPECT_EQ(str::rscan("abc", 'x'), -1);
  EXPECT_EQ(str::find("hello", ""), 0);
  EXPECT_EQ(str::find("hello", "llo"), 2);
  EXPECT_EQ(str::find("hello", "hello!"), -1);
  EXPECT_EQ(str::find("aab", "ab"), 1);
  EXPECT_EQ(str::find("", ""), 0);
  EXPECT_STREQ(str::digits(), "0123456789ABCDEF");
}

TEST(String, NumToStr) {
  // A negative radix prints the word as signed: the same bits give "65531" for 10 and "-5" for
  // -10. Radix 0, 1 and 17 give the empty string.
  struct {
    Word value;
    int radix;
    const char* expect;
  } cases[] = {
      {0, 10, "0"},
      {0, -10, "0"},
      {static_cast<Word>(-5), 10, "65531"},
      {static_cast<Word>(-5), -10, "-5"},
      {0x8000, -10, "-32768"},
      {65535, 10, "65535"},
      {255, 16, "FF"},
      {static_cast<Word>(-1), -16, "-1"},
      {5, 2, "101"},
      {65535, 2, "1111111111111111"},
      {35, 8, "43"},
      {7, 1, ""},
      {7, 17, ""},
      {7, 0, ""},
  };
  for (const auto& c : cases)
    EXPECT_EQ(str::numtostr(c.value, c.radix), c.expect) << c.value << " " << c.radix;
  char buf[8];
  EXPECT_EQ(str::numtostr(buf, 42, 10), buf);
  EXPECT_STREQ(buf, "42");
}

TEST(String, StrToNum) {
  // '%' serves as a minus sign, and only upper-case letters are digits. Values wrap at 16 bits, so
  // 70000 gives 70000 - 65536 = 4464. The radix is taken mod 17, which turns 17 into 0, and then
  // nothing is read.
  struct {
    const char* s;
    int radix;
    Word limit;  // 0: none
    Word value;
    Word stop;
  } cases[] = {
      {"  -12x", 10, 0, static_cast<Word>(-12), 5},
      {"%7", 10, 0, static_cast<Word>(-7), 2},
      {"ff", 16, 0, 0, 0},
      {"FF", 16, 0, 255, 2},
      {"+42", 10, 0, 42, 3},
      {"\t 9", 10, 0, 9, 3},
      {"-", 10, 0, 0, 1},
      {"  ", 10, 0, 0, 2},
      {"12345", 10, 3, 123, 3},
      {"   12", 10, 2, 0, 3},  // the blanks are skipped past the limit
      {"70000", 10, 0, 4464, 5},
      {"1019", 2, 0, 5, 3},
      {"123", 17, 0, 0, 0},
      {"123", 0, 0, 0, 0},
      {"123", 27, 0, 123, 3},    // 27 mod 17 is 10
      {"12", 10, 0xFFFF, 0, 0},  // a negative limit reads no digit
  };
  for (const auto& c : cases) {
    // stop is the limit on the way in and the index of the first unread character on the way out.
    Word stop = c.limit;
    EXPECT_EQ(str::strtonum(c.s, c.radix, &stop), c.value) << c.s;
    EXPECT_EQ(stop, c.stop) << c.s;
  }
  EXPECT_EQ(str::strtonum(" 77", 10), 77);
}

TEST(String, Sscan) {
  char key[16], value[16];
  EXPECT_EQ(str::sscan("key=value", "%S=%S", {key, value}), 2);
  EXPECT_STREQ(key, "key");
  EXPECT_STREQ(value, "value");

  // Starts at 99 so that the 0 stored for a field without digits can be seen.
  Word w = 99;
  EXPECT_EQ(str::sscan("abc", "%D", {&w}), 1);
  EXPECT_EQ(w, 0);

  struct Case {
    const char* s;
    const char* fmt;
    int count;
    const char* got;  // the values stored, formatted below
  } cases[] = {
      {"12 34", "%D %D", 2, "12,34"},
      {"12,x", "%D,%D", 2, "12,0"},
      {"12;34", "%D,%D", 1, "12"},  // a literal mismatch stops
      {"-5  7", "%D%D", 2, "-5,7"},
      {"1234", "%2D%2D", 2, "12,34"},
      {"FF0A", "%2X%2X", 2, "255,10"},
      {"ab", "%C%C%C", 2, "97,98"},
      {"  x", "%W%C", 1, "120"},
      {"--+x", "%[-+]%C", 1, "120"},
      {"10%", "%D%%", 1, "10"},
      {"10%5", "%D%%%D", 2, "10,5"},
      {"", "%D", 0, ""},
      {"a:b:c", "%S:%S", 2, "a,b:c"},
      {"a b", "%:-S", 1, "a b"},  // the delimiter is missing: the rest
      {"=x", "%S=", 1, "=x"},     // the delimiter at the start: the rest
      {"name.ext", "%:.S.%S", 2, "name,ext"},
      {"abcdef", "%3S%S", 2, "abc,def"},
      {"ab", "%5S", 1, "ab"},
      {"k v", "%S %S", 2, "k,v"},
      {"x", "%D", 1, "0"},
  };
  for (const Case& c : cases) {
    std::string s1, s2;
    Word w1 = 0, w2 = 0;
    const char* f = c.fmt;
    // An 'S' in the format selects the string targets, so a row cannot mix strings and words.
    bool strings = std::strchr(f, 'S');
    int n = strings ? str::sscan(c.s, f, {&s1, &s2}) : str::sscan(c.s, f, {&w1, &w2});
    EXPECT_EQ(n, c.count) << c.s << " / " << c.fmt;
    std::string got;
    if (strings)
      got = n == 0 ? "" : n == 1 ? s1 : s1 + "," + s2;
    else
      got = n == 0   ? ""
            : n == 1 ? str::numtostr(w1, -10)
                     : str::numtostr(w1, -10) + "," + str::numtostr(w2, -10);
    EXPECT_EQ(got, c.got) << c.s << " / " << c.fmt;
  }
}

TEST(String, SscanOfAChecksumLine) {
  Word b[8], blocks, last;
  std::string name;
  // The widths cut the unbroken run of 16 digits into eight bytes. The closing %S has no delimiter
  // after it and keeps the blank in the name.
  const char* fmt = "%2X%2X%2X%2X%2X%2X%2X%2X %4X %4X %S";
  EXPECT_EQ(str::sscan("0123456789ABCDEF 0002 01FF some file", fmt,
                       {&b[0], &b[1], &b[2], &b[3], &b[4], &b[5], &b[6], &b[7], &blocks, &last, &name}),
            11);
  EXPECT_EQ(b[0], 0x01);
  EXPECT_EQ(b[7], 0xEF);
  EXPECT_EQ(blocks, 2);
  EXPECT_EQ(last, 0x1FF);
  EXPECT_EQ(name, "some file");
  // Lower-case digits read as no digits; the blank of the format then fails
  // to match them.
  EXPECT_EQ(str::sscan("0123456789abcdef 0002 01FF f", fmt, {&b[0], &b[1], &b[2], &b[3], &b[4], &b[5]}), 8);
  // Five pairs are read up to "89". The other three conversions stand still at 'a', store 0 and
  // count, two of them without a target, which makes 8.
  EXPECT_EQ(b[4], 0x89);
  EXPECT_EQ(b[5], 0);
}

TEST(String, SscanTargets) {
  // A buffer takes what fits; the scan goes on behind the whole field.
  char small[4];
  int16_t n = 0;
  std::string rest;
  EXPECT_EQ(str::sscan("abcdefg=-3 r", "%S=%D %S", {small, &n, &rest}), 3);
  // Three of the seven characters fit beside the terminator, yet the '=' was matched behind the
  // full field.
  EXPECT_STREQ(small, "abc");
  EXPECT_EQ(n, -3);
  EXPECT_EQ(rest, "r");
  // Targets of the wrong kind, or missing, take nothing but count.
  Word w = 5;
  EXPECT_EQ(str::sscan("x 7 y", "%S %D %S", {&w}), 3);
  // The 7 belongs to the second place, which has no target; it does not move up to w.
  EXPECT_EQ(w, 5);
}

}  // namespace
