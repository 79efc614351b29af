// The makefile language: logical lines, comments, continuation, macros,
// rules and their errors, seen through the dumps and the error line.
#include <gtest/gtest.h>

#include "make/test/support.h"

using namespace vek::make::test;
namespace t = vek::test;

namespace {

// The macro dump lists the newest definition first. run() defines MAKE and then SHELL before it
// reads the makefile, so these two lines, in this order, end the dump. The SHELL value holds only
// while COMSPEC is unset.
const std::string kPredefined = lines({"SHELL\t=\t/bin/sh -c", "MAKE\t=\tvkmake"});

// For the macro cases `out` holds only the makefile's own macros; the test appends kPredefined.
struct Case {
  const char* what;
  std::string makefile;
  std::string out;  // the dump
};

// Dumps without building: -n runs nothing, -q echoes nothing.
void expect_dumps(const char* option, const Case& c) {
  Workspace w(c.makefile);
  auto r = vkmake(w, {"-nq", option});
  EXPECT_EQ(r.status, 0) << c.what << "\n" << r.err;
  EXPECT_EQ(r.err, "") << c.what;
  EXPECT_EQ(r.out, c.out) << c.what << "\n" << t::escaped(r.out);
}

// In the first case B is expanded while A is still x and stays xy; the later A = z changes the
// value but not the place of A, so the dump reads C, B, A. In the dollar case $X and $(X) give 1,
// $$ gives one dollar, $- leaves the minus, and the dollar at the end vanishes: 1a$b1-c.
TEST(Language, MacroDefinitionsAndExpansion) {
  // Long enough that one reference to it brings a short line near the limit. "B = " is 4
  // characters, so 4 + 300 + 207 makes the expanded line of 511, while 4 + 506 makes the physical
  // line of 510. Errors tests one character more of each.
  const std::string x300(300, 'x');
  const Case cases[] = {
      {"a redefined macro keeps its place; values hold the expansions of their time",
       "A = x\nB = $(A)y\nA = z\nC = $A\nt:\n", lines({"C\t=\tz", "B\t=\txy", "A\t=\tz"})},
      {"blanks: leading ones stay in the name, trailing ones in the value", " N \t= \t v  \nt:\n",
       lines({" N\t=\tv  "})},
      {"the first = before any : makes a definition; the value may hold : and =", "P = a:b=c\nt:\n",
       lines({"P\t=\ta:b=c"})},
      {"one-letter references, doubled and other dollars, a dollar at the end",
       "X = 1\nY = $Xa$$b$(X)$-c$\nt:\n", lines({"Y\t=\t1a$b1-c", "X\t=\t1"})},
      {"a macro name in parentheses is taken as it stands", "A B = 1\nC = $(A B)\nt:\n",
       lines({"C\t=\t1", "A B\t=\t1"})},
      {"a comment ends the value anywhere, also right after it", "C = cc # the compiler\nD = a#b\nt:\n",
       lines({"D\t=\ta", "C\t=\tcc "})},
      {"a continued line joins the next one directly, its blanks kept", "L = a \\\n  b\\\nc\nt:\n",
       lines({"L\t=\ta   bc"})},
      {"a backslash before a comment continues the line", "L = a\\# note\nb\nt:\n", lines({"L\t=\tab"})},
      {"carriage returns before the line feeds are dropped", "A = 1\r\nt:\r\n", lines({"A\t=\t1"})},
      {"a last line without its line feed is not read", "A = 1\nt:\nB = 2", lines({"A\t=\t1"})},
      {"an expanded line of 511 characters fits",
       "A = " + x300 + "\nB = $(A)" + std::string(207, 'y') + "\nt:\n",
       lines({"B\t=\t" + x300 + std::string(207, 'y'), "A\t=\t" + x300})},
      {"a physical line of 510 characters fits", "A = " + std::string(506, 'x') + "\nt:\n",
       lines({"A\t=\t" + std::string(506, 'x')})},
  };
  for (const Case& c : cases) expect_dumps("-dm", Case{c.what, c.makefile, c.out + kPredefined});
}

// The mere presence of COMSPEC turns DOS mode on. Its value does not reach the SHELL macro, which
// becomes the fixed command.com /c.
TEST(Language, ShellMacroInDosMode) {
  Workspace w("t:\n");
  auto r = vkmake(w, {"-nq", "-dm"}, env({{"COMSPEC", "/bin/sh"}}));
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.out, lines({"SHELL\t=\tcommand.com /c", "MAKE\t=\tvkmake"}));
}

// A dependency without a rule gets a node of its own, dumped with an empty dependency list. The
// workspace holds nothing but VKmkfile, so every date is NONEXISTANT. Quotes group only when they
// open a word: "a b" loses them, c"d e"f keeps them, and "" is a node with an empty name, shown as
// (anonymous) but as nothing after the last blank in the list for x.
TEST(Language, RulesAndActions) {
  const Case cases[] = {
      {"two dependencies become two targets in order", "x: x.c x.h\n",
       lines({"# date(x) = NONEXISTANT", "x:\tx.c x.h", "# date(x.c) = NONEXISTANT", "x.c:\t",
              "# date(x.h) = NONEXISTANT", "x.h:\t"})},
      {"quoted dependencies: a blank inside, quotes inside a word, an empty name",
       "x: \"a b\" c\"d e\"f \"\"\n",
       lines({"# date(x) = NONEXISTANT", "x:\ta b c\"d e\"f ", "# date(a b) = NONEXISTANT", "a b:\t",
              "# date(c\"d e\"f) = NONEXISTANT", "c\"d e\"f:\t", "# date() = NONEXISTANT",
              "(anonymous):\t"})},
      {"a continued rule line takes more dependencies", "x: a \\\n\tb\n",
       lines({"# date(x) = NONEXISTANT", "x:\ta b", "# date(a) = NONEXISTANT", "a:\t",
              "# date(b) = NONEXISTANT", "b:\t"})},
      {"a blank before the colon is not part of the name; = after : belongs to a dependency", "x  : a=b\n",
       lines({"# date(x) = NONEXISTANT", "x:\ta=b", "# date(a=b) = NONEXISTANT", "a=b:\t"})},
      {"a comment line inside the actions; leading tabs removed; an empty line ends the rule",
       "x:\n# note\n\t\techo 1 $$HOME\n#\n\t@echo 2  # why\n\ny:\n",
       lines({"# date(x) = NONEXISTANT", "x:\t", "\techo 1 $HOME", "\t@echo 2  ", "# date(y) = NONEXISTANT",
              "y:\t"})},
      {"a second rule for a name is a second node; dependencies find the first",
       "x: y\ny:\n\techo first\ny: x2\n\techo second\n",
       lines({"# date(x) = NONEXISTANT", "x:\ty", "# date(y) = NONEXISTANT", "y:\t", "\techo first",
              "# date(y) = NONEXISTANT", "y:\tx2", "\techo second", "# date(x2) = NONEXISTANT", "x2:\t"})},
      {"macros in rule lines", "D = a b\nT = x\n$T: $(D)\n",
       lines({"# date(x) = NONEXISTANT", "x:\ta b", "# date(a) = NONEXISTANT", "a:\t",
              "# date(b) = NONEXISTANT", "b:\t"})},
  };
  for (const Case& c : cases) expect_dumps("-dt", c);
}

TEST(Language, DatesInTheTargetDump) {
  // The last field is the DOS time word's low six bits: the two-second
  // count and the low bit of the minute.
  Workspace w("x: x.c\n");
  // Minute 30 is even and 14 seconds are 7 two-second steps, so the field reads 07.
  w.date("x", 2020, 5, 6, 12, 30, 14);
  // Minute 59 is odd, which adds 32 to the 29 steps of 58 seconds: 61.
  w.date("x.c", 1999, 12, 31, 23, 59, 58);
  auto r = vkmake(w, {"-nq", "-dt"});
  EXPECT_EQ(r.out, lines({"# date(x) = 2020-05-06 12:30.07", "x:\tx.c", "# date(x.c) = 1999-12-31 23:59.61",
                          "x.c:\t"}));
}

// `line` is the number printed after VKMAKE:. An error found only after the whole makefile was
// read carries the line after the last one, so the one-line "a: a" reports 2 and the three-line
// cycle reports 4.
struct ErrorCase {
  const char* what;
  std::string makefile;
  int line;
  std::string message;
};

TEST(Language, Errors) {
  const std::string x300(300, 'x');
  // The length cases are the first that no longer fit: 4 + 507 = 511 physical characters, and 4 +
  // 300 + 208 = 512 after expansion. The two limits have different messages. A continued line
  // counts as a whole and is reported at the line where it grew too long, here 2.
  const ErrorCase cases[] = {
      {"an action after the empty line that ended its rule", "x:\n\techo 1\n\n\techo 2\n", 4,
       "missing target for action"},
      {"an action before any rule", "\techo\n", 1, "missing target for action"},
      {"an undefined macro in an action", "x:\n\t$(CC) -c x.c\n", 2, "undefined macro: CC"},
      {"an undefined one-letter macro", "A = $B\n", 1, "undefined macro: B"},
      {"a line of blanks", "x:\n  \n", 2, "syntax error"},
      {"a line without = or :", "x\n", 1, "syntax error"},
      {"a line that expands to nothing", "E =\n$(E)\n", 2, "syntax error"},
      {"a definition without a name", "= 1\n", 1, "missing name before '='"},
      {"a rule whose name is blank", " \t: a\n", 1, "missing name before ':'"},
      {"$( without )", "A = $(B\n", 1, "missing ')'"},
      {"a physical line of 511 characters", "A = " + std::string(507, 'x') + "\n", 1, "line too long"},
      {"continued lines longer than 510 together", "A = " + x300 + "\\\n" + x300 + "\n", 2, "line too long"},
      {"an expanded line of 512 characters", "A = " + x300 + "\nB = $(A)" + std::string(208, 'y') + "\n", 2,
       "line buffer overflow"},
      {"a cycle that does not pass through the first target", "a: b\nb: c\nc: b\n", 4,
       "cyclic dependency: b"},
      {"a target that depends on itself", "a: a\n", 2, "cyclic dependency: a"},
      {"no rule at all", "A = 1\n", 2, "no targets"},
  };
  for (const ErrorCase& c : cases) {
    Workspace w(c.makefile);
    auto r = vkmake(w, {"-n"});
    EXPECT_EQ(r.status, 1) << c.what;
    // Nothing may be echoed, not even the valid first action of a rule: the makefile is read to
    // its end before anything is built.
    EXPECT_EQ(r.out, "") << c.what;
    EXPECT_EQ(r.err, error(c.line, c.message)) << c.what;
  }
}

TEST(Language, OutOfMemory) {
  // Each definition takes some 60 bytes of the 16384-byte pool.
  std::string makefile, small_makefile;
  for (int i = 0; i < 400; ++i) {
    makefile += "M" + std::to_string(i) + " = " + std::string(40, 'v') + "\n";
    // The small makefile has M0 to M100, 101 definitions or some 6000 bytes, which fit the pool.
    // All 400 would need about 24000.
    if (i == 100) small_makefile = makefile;
  }
  Workspace small(small_makefile + "t:\n");
  auto r = vkmake(small, {"-n"});
  EXPECT_EQ(r.status, 0) << r.err;

  Workspace big(makefile + "t:\n");
  r = vkmake(big, {"-n"});
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(r.out, "");
  // A fatal check, since stoi throws when no number follows the prefix.
  ASSERT_TRUE(r.err.starts_with("VKMAKE: ") && r.err.ends_with(": out of memory\r\n")) << r.err;
  // "VKMAKE: " is 8 characters long, and stoi stops at the colon after the number. At 60 bytes
  // each the pool lasts for about 273 definitions; the bounds are wide so that small changes in
  // the cost of one do not matter.
  int line = std::stoi(r.err.substr(8));
  EXPECT_GT(line, 100);
  EXPECT_LT(line, 400);
}

// Each round leaves out one more name from the front, and the first file still there must win:
// with first = 1, makefile is chosen over Makefile and mkfile. The file system must tell makefile
// from Makefile, or the second write would replace the first.
TEST(Makefile, DefaultNamesInOrder) {
  const std::vector<std::string> names = {"VKmkfile", "makefile", "Makefile", "mkfile"};
  for (size_t first = 0; first < names.size(); ++first) {
    Workspace w;
    for (size_t i = first; i < names.size(); ++i) w.write(names[i], "from-" + names[i] + ":\n");
    auto r = vkmake(w, {"-nq", "-dt"});
    EXPECT_EQ(r.status, 0) << names[first];
    EXPECT_EQ(r.out,
              lines({"# date(from-" + names[first] + ") = NONEXISTANT", "from-" + names[first] + ":\t"}));
  }
}

TEST(Makefile, NamedFileAndMissingFiles) {
  Workspace w;
  w.write("VKmkfile", "default:\n");
  w.write("other", "from-other:\n");
  for (auto args :
       std::vector<std::vector<std::string>>{{"-nq", "-dt", "-fother"}, {"-f", "other", "-nqdt"}}) {
    auto r = vkmake(w, args);
    EXPECT_EQ(r.out, lines({"# date(from-other) = NONEXISTANT", "from-other:\t"})) << args[0];
  }
  auto r = vkmake(w, {"-f", "nope"});
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(r.err, error(0, "no such file: nope"));

  Workspace empty;
  r = vkmake(empty);
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(r.err, error(0, "no makefile"));
}

}  // namespace
