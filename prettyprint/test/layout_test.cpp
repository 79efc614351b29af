// Adjust mode: the layout that small programs get, byte for byte.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "prettyprint/test/support.h"

namespace {

using vek::test::escaped;
using vkprint_test::print;

struct Case {
  const char* what;
  std::string in, out;
  std::vector<std::string> args = {};
};

// Every case runs with adjust switched on first, then its own arguments. A case passes only with
// an empty error output and status 0, and the output is shown escaped on a mismatch so that tabs
// and line ends can be seen.
void check(const Case& c) {
  std::vector<std::string> args = {"-o", "adjust"};
  args.insert(args.end(), c.args.begin(), c.args.end());
  auto r = print(args, c.in);
  EXPECT_EQ(r.out, c.out) << c.what << "\n" << escaped(r.out);
  EXPECT_EQ(r.err, "") << c.what;
  EXPECT_EQ(r.status, 0) << c.what;
}

TEST(Adjust, DeclarationsProceduresAndBlocks) {
  check({"a declaration: a tab after VAR, its further lines one level deeper",
         "DO VAR first_counter, second_counter, third_counter, fourth_counter, fifth_counter;"
         " first_counter := 1; END",
         "DO\n"
         "\tVAR\tfirst_counter, second_counter, third_counter, fourth_counter,\n"
         "\t\tfifth_counter;\n"
         "\tfirst_counter := 1;\n"
         "END\n"});
  // MODULE carries kEmptyLine and gets its empty line even behind a comment. The names bump and
  // twice carry only kTopLevel, and the comment just before each of them takes the place of that
  // line; DO follows a ";" and gets one.
  check({"empty lines before top-level declarations, but not after a comment",
         "! counts\nMODULE m(vek);\nVAR n;\n! bump the counter\n"
         "bump(k) DO n := n + k; RETURN n; END ! done\n"
         "twice() RETURN bump(2);\nDO bump(1); IF (n = 1) twice(); END",
         "! counts\n"
         "\n"
         "MODULE m(vek);\n"
         "VAR\tn; ! bump the counter\n"
         "bump(k) DO\n"
         "\tn := n+k;\n"
         "\tRETURN n;\n"
         "END ! done\n"
         "twice() RETURN bump(2);\n"
         "\n"
         "DO\n"
         "\tbump(1);\n"
         "\tIF (n = 1) twice();\n"
         "END\n"});
  // PUBLIC carries kNoBreak, so CLASS and get stay beside it although either could begin a line of
  // its own.
  check({"a class: PUBLIC keeps its line, the END of the class stands apart",
         "PUBLIC CLASS c(vek) VAR x; PUBLIC get() RETURN x; END DO END",
         "PUBLIC CLASS c(vek)\n"
         "VAR\tx;\n"
         "\n"
         "PUBLIC get() RETURN x;\n"
         "\n"
         "END\n"
         "\n"
         "DO\n"
         "END\n"});
  check({"nested blocks, IE and ELSE", "DO WHILE (i) DO IE (i > 2) LEAVE; ELSE i := i - 1; END END",
         "DO\n"
         "\tWHILE (i) DO\n"
         "\t\tIE (i > 2) LEAVE ;\n"
         "\t\tELSE i := i-1;\n"
         "\tEND\n"
         "END\n"});
  check(
      {"an END with no block to close: an empty line above it, none of the indentation; a name that then "
       "begins a line at the top level gets an empty line too",
       "DO x; END END y := 1;",
       "DO\n"
       "\tx;\n"
       "END\n"
       "\n"
       "END\n"
       "\n"
       "y := 1;\n"});
}

TEST(Adjust, TablesAndLongLines) {
  check({"nested tables one inner table a line", "DO x := [[1,2],[3,4]]; END",
         "DO\n\tx := [[1, 2],\n\t[3, 4]];\nEND\n"});
  check({"three levels", "[[[1],[2]],[[3]]]", "[[[1],\n[2]],\n[[3]]]"});
  check({"a flat table stays on its line", "x := [1, [2], 3];", "x := [1, [2], 3];\n"});
  check({"a comment behind the comma of a nested table stays on its line; the next table begins one",
         "x := [[1, 2], ! pairs\n[3, 4]];", "x := [[1, 2], ! pairs\n[3, 4]];\n"});
  // Columns count from 1: 75 letters, a comma and a blank fill 77, so the "1" ends in column 78.
  // With one letter more it would end in 79 and moves down, and no blank is left behind the comma.
  const std::string name(75, 'a');
  check({"the last token that fits ends in column 78", name + ", 1", name + ", 1"});
  check({"one that would end in column 79 begins a line", name + "a, 1", name + "a,\n1"});
  std::string args;
  for (int i = 0; i < 12; ++i) args += (i ? ", " : "") + std::string("arg") + std::to_string(i);
  // With the tab taken as eight columns, "arg8," ends in column 76 and arg9 would end in 81, so
  // the break falls between them.
  check({"a line breaks before the token that would reach the width", "DO call_with_many(" + args + "); END",
         "DO\n\tcall_with_many(arg0, arg1, arg2, arg3, arg4, arg5, arg6, arg7, arg8,\n\targ9, arg10, "
         "arg11);\nEND\n"});
}

TEST(Adjust, CommentsSpacingAndLineEnds) {
  check({"CR LF in, LF out; a comment keeps to the line before it", "DO\r\n  x := 1;\r\n  ! note\r\nEND\r\n",
         "DO\n\tx := 1; ! note\nEND\n"});
  check({"an input without a line break at its end", "x", "x"});
  check({"an empty input", " \n\t", ""});
  // A blank survives only where joining would change the tokens: "/" and "\" would become the
  // operator "/\", and "%" and "5" one number. "a - -1" may close up, since there is no "--"
  // operator, and 0b101 stays joined because the source had no blank there.
  check({"tokens that the source kept apart are not run together",
         "DO x := a / \\b; y := 0b101; z := a - -1; w := % 5; END",
         "DO\n\tx := a/ \\b;\n\ty := 0b101;\n\tz := a--1;\n\tw := % 5;\nEND\n"});
  const std::string b = "<b style=\"color:#00307f\">";
  // The three IF prefixes and suffixes alone take 3 * (25 + 4) = 87 characters, more than a whole
  // line allows. That the line does not break shows that only the source's own characters are
  // counted.
  check({"escaped in html mode; prefixes and suffixes take no room on the line",
         "DO IF (a < b) IF (b < c) IF (c < d) x := 1; END",
         b + "DO</b>\n\t" + b + "IF</b> (a&lt;b) " + b + "IF</b> (b&lt;c) " + b +
             "IF</b> (c&lt;d) x := 1;\n" + b + "END</b>\n",
         {"-o", "html", "-p", "kw:" + b, "-s", "kw:</b>"}});
}

}  // namespace
