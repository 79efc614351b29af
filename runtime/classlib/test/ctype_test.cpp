/*
 * Checks the character class table code by code for 0 to 127, then the operations built on it,
 * with word values outside the byte range among their arguments.
 */
#include <gtest/gtest.h>

#include "runtime/classlib/vctype.h"

using namespace vek;

namespace {

TEST(Ctype, TableClasses) {
  const uint8_t* t = ctype::table();
  struct {
    int from, to;
    uint8_t flags;
  } ranges[] = {
      {0, 8, 0x10}, {9, 13, 0x18},  {14, 31, 0x10}, {32, 32, 0x08},  {33, 47, 0},   {48, 57, 0x04},
      {58, 64, 0},  {65, 90, 0x03}, {91, 96, 0},    {97, 122, 0x01}, {123, 126, 0}, {127, 127, 0x10},
  };
  int covered = 0;
  for (const auto& r : ranges)
    for (int c = r.from; c <= r.to; ++c, ++covered) EXPECT_EQ(t[c], r.flags) << c;
  // A range left out of the list would go untested; the count shows it.
  EXPECT_EQ(covered, 128);
}

TEST(Ctype, OperationsOnWords) {
  EXPECT_TRUE(ctype::upper('Q'));
  EXPECT_FALSE(ctype::upper('q'));
  EXPECT_FALSE(ctype::upper(-1));
  // The low byte is 'A', so a test that cut the word to a byte would answer true.
  EXPECT_FALSE(ctype::upper(0x141));  // bits above 7 set
  EXPECT_TRUE(ctype::space(11));
  EXPECT_TRUE(ctype::space(' '));
  EXPECT_FALSE(ctype::space(0x109));
  EXPECT_EQ(ctype::lcase(200), 200);
  EXPECT_EQ(ctype::lcase('A'), 'a');
  EXPECT_EQ(ctype::lcase('a'), 'a');
  // '@' and '{' lie just outside the letters and catch a range one too wide.
  EXPECT_EQ(ctype::lcase('@'), '@');
  EXPECT_EQ(ctype::ucase('z'), 'Z');
  EXPECT_EQ(ctype::ucase('{'), '{');
  EXPECT_EQ(ctype::ucase(-1), -1);
  EXPECT_EQ(ctype::flags(-1), 0);
  EXPECT_EQ(ctype::flags('7'), ctype::kDigit);
}

}  // namespace
