// Rule files: where vkprint finds them, how a ruleset is read, the
// messages about them, and the rulesets shipped in the installation tree.
#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "prettyprint/test/support.h"

namespace {

using vek::test::RunOptions;
using vek::test::TempDir;
using vek::test::write_file;
using vkprint_test::Case;
using vkprint_test::check;
using vkprint_test::error;
using vkprint_test::print;

// Runs in cwd with only the rule file places that env names.
RunOptions places(const TempDir& cwd, std::map<std::string, std::string> env = {}) {
  RunOptions o;
  o.cwd = cwd.path();
  o.env = std::move(env);
  // HOME and VEKDIR are unset only when env leaves them out, so the tester's own values cannot
  // steer the search. An empty string in env counts as named and is passed on.
  for (const char* v : {"HOME", "VEKDIR"})
    if (!o.env.count(v)) o.unset.push_back(v);
  return o;
}

// Each rule file puts its own prefix before keywords, so the output tells which one was read:
// dot:IF comes from the current directory. The order of the cases matters, because that file is
// removed halfway.
TEST(Rulesets, TheRuleFileSearch) {
  TempDir cwd, home, vekdir, other;
  write_file(cwd.file("vkprint.rules"), "r\n\t-p\tkw:dot:\n");
  write_file(home.file(".vkprint.rules"), "r\n\t-p\tkw:home:\n");
  // HOME is searched for the name with the leading dot and VEKDIR for the one without. The other
  // spelling holds a ruleset r too, so a lookup by the wrong name would print wrong:IF.
  write_file(home.file("vkprint.rules"), "r\n\t-p\tkw:wrong:\n");
  write_file(vekdir.file("vkprint.rules"), "r\n\t-p\tkw:vekdir:\n");
  write_file(vekdir.file(".vkprint.rules"), "r\n\t-p\tkw:wrong:\n");
  write_file(other.file("rules"), "s\n\t-p\tkw:other:\n");
  const std::map<std::string, std::string> both = {{"HOME", home.path()}, {"VEKDIR", vekdir.path()}};

  check({"the current directory first", {"-r", "r"}, "IF", "dot:IF"}, places(cwd, both));
  check({"a file given with -f instead", {"-f", other.file("rules"), "-r", "s"}, "IF", "other:IF"},
        places(cwd, both));
  // The current directory still holds a ruleset r, so the empty output shows that a failed -f does
  // not fall back to the search.
  check({"a -f file that cannot be opened",
         {"-f", other.file("none"), "-r", "r"},
         "IF",
         "",
         error(1, other.file("none") + ": cannot open rule file"),
         1},
        places(cwd, both));
  check(
      {"-f counts for the -r options after it only", {"-r", "r", "-f", other.file("rules")}, "IF", "dot:IF"},
      places(cwd, both));
  check(
      {"the first file found is the one searched", {"-r", "s"}, "IF", "", error(1, "s: no such ruleset"), 1},
      places(cwd, both));

  // With this file left in place the later cases would all print dot:IF.
  std::filesystem::remove(cwd.file("vkprint.rules"));
  check({"then .vkprint.rules in HOME", {"-r", "r"}, "IF", "home:IF"}, places(cwd, both));
  check({"then vkprint.rules in VEKDIR", {"-r", "r"}, "IF", "vekdir:IF"},
        places(cwd, {{"VEKDIR", vekdir.path()}}));
  check({"an empty HOME is skipped", {"-r", "r"}, "IF", "vekdir:IF"},
        places(cwd, {{"HOME", ""}, {"VEKDIR", vekdir.path()}}));
  check({"a HOME without the file", {"-r", "r"}, "IF", "vekdir:IF"},
        places(cwd, {{"HOME", other.path()}, {"VEKDIR", vekdir.path()}}));
  check({"none at all", {"-r", "r"}, "IF", "", error(1, "no rule file found (tried . $HOME $VEKDIR)"), 1},
        places(cwd, {{"HOME", other.path()}}));
}

TEST(Rulesets, ReadingARuleset) {
  // The last line must stay without a line end, since the tail case checks that num:# keeps its #.
  // The empty line inside other cuts off the rule after it, which is why x stays in lower case
  // there.
  const std::string rules =
      "# rulesets for the test\n"
      "upper\n"
      "\t-c\tkw:uc\n"
      "  -p sym:[\n"
      "\t-ssym:]\n"
      " \t-o\thtml\n"
      "\t-P\t<pre>\n"
      "\t-E\t</pre>\n"
      "after\n"
      "\t-c\tkw:lc\n"
      "other\n"
      "\t-c\tkw:cap\n"
      "\n"
      "\t-c\tsym:uc\n"
      "tail\n"
      "\t-c\tsym:uc\n"
      "\t-p\tnum:#";
  // In the first case -c turns if into IF, the two sym rules put x in brackets, and html escapes
  // the < sign. When after follows upper, its kw:lc replaces kw:uc while the brackets and the -P
  // and -E texts remain, and !html turns the escaping off again.
  const Case cases[] = {
      {"every group, with blanks or tabs or nothing around the letter",
       {"-r", "upper"},
       "if x<1",
       "<pre>\nIF [x]&lt;1</pre>\n"},
      {"a ruleset ends at the next name", {"-r", "after"}, "IF x", "if x"},
      {"or at an empty line", {"-r", "other"}, "IF x", "If x"},
      {"the last line keeps its last character without a line end", {"-r", "tail"}, "x 1", "X #1"},
      {"rulesets and options act in order",
       {"-r", "upper", "-r", "after", "-o", "!html"},
       "IF x<1",
       "<pre>\nif [x]<1</pre>\n"},
      {"the name must match exactly", {"-r", "Upper"}, "x", "", error(1, "Upper: no such ruleset"), 1},
  };
  TempDir cwd;
  // The whole table runs once per line end, so a CR LF file must give the same output as an LF
  // file.
  for (const char* line_end : {"\n", "\r\n"}) {
    std::string file;
    for (char c : rules) file += c == '\n' ? std::string(line_end) : std::string(1, c);
    write_file(cwd.file("vkprint.rules"), file);
    for (const Case& c : cases) check(c, places(cwd));
  }
}

// The numbers count from 1 at the line after the ruleset's name, not from the top of the file.
// Faulty rulesets must also be passed over in silence: option stands after long, yet only its own
// error is expected.
TEST(Rulesets, MessagesCountTheRuleLines) {
  TempDir cwd;
  // In long, 7 characters including the tabs stand before the run of l, so its first line has 127
  // and is accepted while the second has 128 and fails. In memory, sixteen texts of 120 characters
  // fit and the seventeenth does not.
  write_file(
      cwd.file("vkprint.rules"),
      "first\n\t-c\tkw:uc\n"
      "bad\n\t-c\tkw:uc\n\t-p\tkw:<\n\t-c\tkw:big\n"
      "blank\n\t-c\tkw:uc\n\t-P\tx\n    \nnext\n"
      "novalue\n\t-c\n"
      "group\n\t-c\tkw:uc\n\t-q\tx\n"
      "long\n\t-p\tkw:" +
          std::string(120, 'l') + "\n\t-p\tkw:" + std::string(121, 'l') +
          "\n"
          "option\n\t-o\tfancy\n"
          "memory\n" +
          [] {
            std::string lines;
            for (int i = 0; i < 17; ++i) lines += "\t-P\t" + std::string(120, 'p') + "\n";
            return lines;
          }());
  // Rule errors stop the run before anything is printed, hence the empty outputs. In the last case
  // the rules are good, so the first input line is already out when $ fails.
  const Case cases[] = {
      {"a rule's error shows its line in the ruleset",
       {"-r", "bad"},
       "x",
       "",
       error(3, "bad conversion type: big"),
       1},
      {"a line of white space ends the ruleset badly",
       {"-r", "blank"},
       "x",
       "",
       error(3, "blank: syntax error in ruleset"),
       1},
      {"so does a group without a value",
       {"-r", "novalue"},
       "x",
       "",
       error(1, "novalue: syntax error in ruleset"),
       1},
      {"a bad group", {"-r", "group"}, "x", "", error(2, "q: bad group in ruleset"), 1},
      {"a line longer than 127 characters", {"-r", "long"}, "x", "", error(2, "rule too long"), 1},
      {"an unknown option", {"-r", "option"}, "x", "", error(1, "fancy: unknown option"), 1},
      {"the string memory", {"-r", "memory"}, "x", "", error(17, "out of string memory"), 1},
      {"after a ruleset the input's lines count from 1",
       {"-r", "first"},
       "if\n$",
       "IF\n",
       error(2, "bad input character: 0x24"),
       1},
  };
  for (const Case& c : cases) check(c, places(cwd));
}

TEST(Rulesets, TheShippedRulesets) {
  const std::string tree = vek::test::tree();
  ASSERT_EQ(vek::test::read_file(tree + "/vkprint.rules"),
            vek::test::read_file(std::string(VEK_SOURCE_DIR) + "/prettyprint/vkprint.rules"))
      << "the installation tree holds the rule file";
  // Mixed keyword case, an indent of two blanks, a < in a comment and an & in a string make case,
  // layout and escaping changes each visible. The names x and s keep their case in every ruleset.
  const std::string in = "while x DO ! a<b\n  s := \"&\";\nEND\n";
  const std::string kw = "<b style=\"color:#00307f\">", str = "<span style=\"color:#9f1010\">",
                    com = "<i style=\"color:#307f30\">";
  const Case cases[] = {
      {"upper", {"-r", "upper"}, in, "WHILE x DO ! a<b\n  s := \"&\";\nEND\n"},
      {"lower", {"-r", "lower"}, in, "while x do ! a<b\n  s := \"&\";\nend\n"},
      {"capital", {"-r", "capital"}, in, "While x Do ! a<b\n  s := \"&\";\nEnd\n"},
      {"adjust", {"-r", "adjust"}, in, "while x DO ! a<b\n\ts := \"&\";\nEND\n"},
      {"tidy", {"-r", "tidy"}, in, "WHILE x DO ! a<b\n\ts := \"&\";\nEND\n"},
      {"html",
       {"-r", "html"},
       in,
       "<!DOCTYPE html>\n<html>\n<head><meta charset=\"utf-8\"><title>VEK "
       "source</title></head>\n<body>\n<pre>\n" +
           kw + "while</b> x " + kw + "DO</b> " + com + "! a&lt;b</i>\n  s := " + str +
           "\"&amp;\"</span>;\n" + kw + "END</b>\n</pre>\n</body>\n</html>\n"},
      {"htmlpre",
       {"-r", "htmlpre"},
       in,
       "<pre class=\"vek\">\n<b>while</b> x <b>DO</b> <i>! a&lt;b</i>\n  s := <span "
       "class=\"str\">\"&amp;\"</span>;\n"
       "<b>END</b>\n</pre>\n"},
  };
  TempDir cwd;
  // cwd is empty and HOME is unset, so the search can end only at the shipped file.
  for (const Case& c : cases) check(c, places(cwd, {{"VEKDIR", tree}}));
}

}  // namespace
