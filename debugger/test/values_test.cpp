// How words, characters and strings are written, and numbers read.
#include "debugger/values.h"

#include <gtest/gtest.h>

namespace vek::debugger {
namespace {

// A word is written signed, so 32768 gives 32768 - 65536 = -32768. The character follows for
// values up to 255 and is left out from 256 on.
TEST(Values, WordsInDecimalHexAndAsACharacter) {
  const std::pair<uint16_t, const char*> cases[] = {
      {0, "0 (0x0000, '\\000')"}, {65, "65 (0x0041, 'A')"},       {10, "10 (0x000a, '\\n')"},
      {9, "9 (0x0009, '\\t')"},   {39, "39 (0x0027, '\\'')"},     {92, "92 (0x005c, '\\\\')"},
      {34, "34 (0x0022, '\"')"},  {127, "127 (0x007f, '\\177')"}, {255, "255 (0x00ff, '\\377')"},
      {256, "256 (0x0100)"},      {32767, "32767 (0x7fff)"},      {32768, "-32768 (0x8000)"},
      {65535, "-1 (0xffff)"},
  };
  for (const auto& [v, text] : cases) EXPECT_EQ(word_text(v), text) << v;
  // Addresses are unsigned: as a word, 63476 would read -2060.
  EXPECT_EQ(address_text(63476), "63476 (0xf7f4)");
  // The single quote stays bare between double quotes, while the character form of 39 above
  // escapes it.
  EXPECT_EQ(string_literal(std::string("a\"b\n\x01 '", 7)), "\"a\\\"b\\n\\001 '\"");
}

TEST(Values, NumbersAsTheUserWritesThem) {
  const std::pair<const char*, long> good[] = {{"12", 12},   {"-3", -3},   {"%3", -3},
                                               {"0x1F", 31}, {"0X1f", 31}, {"0", 0}};
  for (const auto& [text, v] : good) {
    // Starts at a value that no case expects, so a result that was not stored shows, also for "0".
    long n = 99;
    EXPECT_TRUE(parse_number(text, &n)) << text;
    EXPECT_EQ(n, v) << text;
  }
  // The whole text must be a number: a trailing space is refused, and so are a prefix without
  // digits and a value as large as 99999999.
  for (const char* text : {"", "-", "x", "0x", "1a", "12 ", "99999999"}) {
    long n = 0;
    EXPECT_FALSE(parse_number(text, &n)) << text;
  }
}

}  // namespace
}  // namespace vek::debugger
