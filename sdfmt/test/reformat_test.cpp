// Re-format mode: the document written back, headings renumbered, and
// paragraphs filled (-rr) and justified (-rrr).
#include <gtest/gtest.h>

#include "sdfmt/test/sdfmt.h"

namespace {

using namespace vek::sdfmt::test;

// Two empty lines announce a heading, and the number found in the input is dropped and counted
// anew: 7) becomes 1), 3.9 becomes 1.1 and x) becomes 2), while Word, which has none, becomes 2.1.
// The empty string at the end also follows two empty lines and so turns into a heading without
// text, "2.2 ".
const std::string kBlocks = doc({"",
                                 "  Title",
                                 "",
                                 "para line  one",
                                 "\tpara line two",
                                 "- item",
                                 "  cont",
                                 "| pre",
                                 "|",
                                 "a\tb",
                                 "",
                                 "",
                                 "7) Sec  heading",
                                 "",
                                 "",
                                 "3.9 Sub",
                                 "",
                                 "",
                                 "x) Next",
                                 "",
                                 "",
                                 "Word",
                                 "",
                                 "",
                                 ""});

TEST(Reformat, BlocksAndHeadingsAtEveryLevel) {
  // Whatever the level, only paragraphs change.
  const std::string rest = lines({"- item", "  cont",  "| pre", "| ", "a\tb",    "", "", "1) Sec heading", "",
                                  "",       "1.1 Sub", "",      "",   "2) Next", "", "", "2.1 Word",       "",
                                  "",       "2.2 "});
  // The r's add up across arguments, so "-r -rr" is level three. The filled paragraph takes a
  // single line here, which is also its last, so levels two and three expect the same text.
  const Case cases[] = {
      {"-r: paragraph lines unchanged",
       {"-r", "-h", "5"},
       kBlocks,
       lines({"Title", "", "para line  one", "para line two"}) + rest},
      {"-rr: filled", {"-rr"}, kBlocks, lines({"Title", "", "para line one para line two"}) + rest},
      {"-rrr: the last line of a paragraph is not justified",
       {"-r", "-rr"},
       kBlocks,
       lines({"Title", "", "para line one para line two"}) + rest},
      {"-i: a tab before every line",
       {"-ri"},
       doc({"T", "", "a", "", "", "1) S"}),
       lines({"\tT", "\t", "\ta", "\t", "\t", "\t1) S"})},
  };
  // check uses expectations, not assertions, so one failing case does not keep the others from
  // running.
  for (const Case& c : cases) check(c);
}

TEST(Reformat, FillingStaysBelowTheLineLength) {
  std::string words;
  for (int i = 0; i < 17; ++i) words += "abc ";
  // Sixteen words of four characters less the blank after the last one: 16 * 4 - 1 = 63. The
  // seventeenth word would make 67.
  std::string sixteen = words.substr(0, 63);
  // The line break between brown and fox counts as a blank. With -l 20, fox moves up to make 19
  // characters, and dog would bring the second line to 23.
  const std::string fox = doc({"T", "the quick brown", "fox jumps over the lazy dog"});
  const Case cases[] = {
      {"by default 64: sixteen words of three letters make 63 characters",
       {"-rr"},
       doc({"T", words}),
       lines({"T", sixteen, "abc"})},
      {"-l 20", {"-rr", "-l", "20"}, fox, lines({"T", "the quick brown fox", "jumps over the lazy", "dog"})},
      {"a word longer than the line stands alone",
       {"-rr", "-l", "5"},
       doc({"T", "ab abcdefgh ij"}),
       lines({"T", "ab", "abcdefgh", "ij"})},
      {"a paragraph ends at an empty line and at another block",
       {"-rr", "-l", "10"},
       doc({"T", "one two", "three", "", "four", "- five six seven eight"}),
       lines({"T", "one two", "three", "", "four", "- five six seven eight"})},
  };
  for (const Case& c : cases) check(c);
}

// Missing blanks are handed out one at a time, first to the right side and then to the left, so
// the right side gets the odd one. The five letters with single blanks make 9 characters and need
// 11 more: the gaps gain 3, 2, 3 and 3 and end up 4, 3, 4 and 4 wide.
TEST(Reformat, JustifyingAlternatesFromTheRightAndTheLeft) {
  std::string words;
  for (int i = 0; i < 17; ++i) words += "abc ";
  // The last word of each paragraph does not fit on the line before it. It has to be there,
  // because a paragraph's last line is not justified. In the default case fifteen words make 59
  // characters, and two blanks and abc bring them to 64.
  const Case cases[] = {
      {"one blank: the rightmost gap",
       {"-rrr", "-l", "20"},
       doc({"T", "the quick brown fox jumps over the lazy dog"}),
       lines({"T", "the quick brown  fox", "jumps over the  lazy", "dog"})},
      // Eleven blanks into four gaps: from the right 3 2 1 0 3 2, from the
      // left 0 1 2 3 0.
      {"both sides start over",
       {"-rrr", "-l", "20"},
       doc({"T", "a b c d e twelve-chars"}),
       lines({"T", "a    b   c    d    e", "twelve-chars"})},
      // Fifteen blanks into two gaps: 8 from the right, 7 from the left.
      {"two gaps",
       {"-rrr", "-l", "20"},
       doc({"T", "a b c eighteen-characters"}),
       lines({"T", "a         b        c", "eighteen-characters"})},
      {"a line without a gap stays as it is",
       {"-rrr", "-l", "5"},
       doc({"T", "abcdefgh ij"}),
       lines({"T", "abcdefgh", "ij"})},
      {"to 64 by default", {"-rrrr"}, doc({"T", words}), lines({"T", words.substr(0, 59) + "  abc", "abc"})},
  };
  for (const Case& c : cases) check(c);
}

}  // namespace
