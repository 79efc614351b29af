// vkprint as a filter: the source passing through unchanged, token
// classes and boundaries, conversions, prefixes and suffixes, html
// escaping, the string memory, the command line and the messages.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "prettyprint/test/support.h"

namespace {

using vek::test::escaped;
using vek::test::TempDir;
using vkprint_test::Case;
using vkprint_test::check;
using vkprint_test::error;
using vkprint_test::fixture;
using vkprint_test::print;

const std::string kUsage =
    "Usage: vkprint [-c conv] [-f file] [-o option] [-p prefix]\r\n"
    "\t[-r ruleset] [-s suffix] [-P prologue] [-E epilogue] [file]\r\n";

// Every class marked with its own prefix and suffix, so that the token
// boundaries show: o{op} k{kw} s{sym} n{num} t{str} c{com}.
std::vector<std::string> marked() {
  // The target "op" with the mark "o" becomes -p "op:o{" and -s "op:}", so an operator "+" prints
  // as o{+}. White space has no class and stays outside the braces.
  std::vector<std::string> args;
  for (const auto& [target, mark] :
       {std::pair{"op", "o"}, {"kw", "k"}, {"sym", "s"}, {"num", "n"}, {"str", "t"}, {"com", "c"}}) {
    args.insert(args.end(), {"-p", std::string(target) + ":" + mark + "{", "-s", std::string(target) + ":}"});
  }
  return args;
}

TEST(PassThrough, TheSourceComesBackByteForByte) {
  // These sit exactly on the length limit: a name of 128 characters passes, and a string passes
  // with 127 characters between its quotes. One character more in either gives "token too long",
  // as the message tests check.
  const std::string longest_name(128, 'n');
  const std::string longest_string = "\"" + std::string(127, 's') + "\"";
  const std::vector<std::string> inputs = {
      fixture("vek.vek"),
      fixture("stack.vek"),
      fixture("shapes.vek"),
      "",
      " \t\r\n\f\n",
      "MODULE m();\r\nVAR x; ! CR LF line ends\r\n\r\nDO x := 1; END\r\n",
      "DO\f\tEND ! a comment at the very end",
      "VAR s;DO s:=\"two\nlines\\\"\";s:='\\'';s:='\"';s:=' ';END",
      "VAR " + longest_name + "; DO " + longest_name + " := " + longest_string + "; END\n",
      "! " + std::string(126, 'c') + "\n",
      "! bytes beyond ASCII: \xC3\xA9 \xFF\n",
  };
  // With no arguments nothing may change, so the input itself is the expected output. The inputs
  // include CR LF line ends, a line end within a string, escaped quotes and bytes beyond ASCII in
  // a comment.
  for (const std::string& in : inputs) {
    auto r = print({}, in);
    EXPECT_EQ(r.out, in) << escaped(in);
    EXPECT_EQ(r.err, "");
    EXPECT_EQ(r.status, 0);
  }
  // Named on the command line rather than given on standard input.
  TempDir dir;
  vek::test::write_file(dir.file("shapes.vek"), fixture("shapes.vek"));
  auto r = print({dir.file("shapes.vek")});
  EXPECT_EQ(r.out, fixture("shapes.vek"));
  EXPECT_EQ(r.status, 0);
}

TEST(PassThrough, EveryClassLibraryAndExampleSource) {
  const auto files = vkprint_test::project_sources();
  // Without this check an empty list would let the loop pass without testing a thing.
  ASSERT_FALSE(files.empty());
  for (const std::string& f : files) {
    auto r = print({f});
    // A file that cannot be read compares as "-", so it does not match the empty output of a run
    // that could not open it either.
    EXPECT_EQ(r.out, vek::test::read_file(f).value_or("-")) << f;
    EXPECT_EQ(r.err, "") << f;
    EXPECT_EQ(r.status, 0) << f;
  }
}

TEST(Tokens, ClassesAndBoundaries) {
  // The longest operator wins, so "a.<=b" holds one operator, while "<-" is no operator and splits
  // in two. A number ends at the first character that does not fit: "0xg" is the number 0x and the
  // name g, and "0b101" is 0 and b101. Character literals count as numbers. A CR right before the
  // LF stays outside a comment, but a CR in its middle belongs to it.
  const struct {
    std::string in, out;
  } cases[] = {
      {"a.<=b", "s{a}o{.<=}s{b}"},
      {".<x <x a<-b", "o{.<}s{x} o{<}s{x} s{a}o{<}o{-}s{b}"},
      {":=::->\\/\\=/\\>>=..#", "o{:=}o{::}o{->}o{\\/}o{\\=}o{/\\}o{>>}o{=}o{.}o{.}o{#}"},
      {"%5 0x1F 0xg 0Xab", "n{%5} n{0x1F} n{0x}s{g} n{0Xab}"},
      {"%0x10 %x 0b101 12ab", "n{%0x10} n{%}s{x} n{0}s{b101} n{12}s{ab}"},
      {"mod Mod While whilex _a1", "k{mod} k{Mod} k{While} s{whilex} s{_a1}"},
      {"'a''\\'''\"'", "n{'a'}n{'\\''}n{'\"'}"},
      {"\"a\\\"b\"\"\" \"x!y\"", "t{\"a\\\"b\"}t{\"\"} t{\"x!y\"}"},
      {"x! c ! d\ny!\r\n", "s{x}c{! c ! d}\ns{y}c{!}\r\n"},
      {"!a\rb\n", "c{!a\rb}\n"},
  };
  for (const auto& c : cases) {
    auto r = print(marked(), c.in);
    EXPECT_EQ(r.out, c.out) << escaped(c.in);
    EXPECT_EQ(r.err, "") << escaped(c.in);
  }

  // Each operator on its own is one token.
  std::string in, out;
  // The blank after each operator keeps neighbours from joining into a longer one. The word mod is
  // left out because it would be marked as a keyword.
  for (const char* op : {"+", "*",  ";",  ",",   "(",  ")",   "[",   "]",  "=",   "&",  "|",   "^",  "@",
                         "~", ":",  "::", ":=",  "\\", "\\/", "\\=", "<",  "<<",  "<=", ">",   ">>", ">=",
                         "-", "->", "/",  "/\\", ".",  "./",  ".*",  ".<", ".<=", ".>", ".>=", "#"}) {
    in += std::string(op) + " ";
    out += "o{" + std::string(op) + "} ";
  }
  EXPECT_EQ(print(marked(), in).out, out);
}

TEST(Decorations, Conversions) {
  // Capital changes the first character only if it is a letter, so "_xY" becomes "_xy". Conversion
  // reaches inside literals too: 'A' becomes 'a', and the \n in a string becomes \N. Bytes beyond
  // ASCII stay as they are. A later rule for the same class replaces the earlier one.
  const Case cases[] = {
      {"keywords in upper case, names as they are", {"-c", "kw:uc"}, "While x DO mod", "WHILE x DO MOD"},
      {"capital names", {"-c", "sym:cap"}, "fooBar _xY a", "Foobar _xy A"},
      {"long forms", {"-c", "keyword:lowercase"}, "IF Foo", "if Foo"},
      {"targets and conversions in any case", {"-c", "KW:UC", "-c", "Symbol:Capital"}, "if fOO", "IF Foo"},
      {"capital keywords", {"-c", "kw:cap"}, "wHILE", "While"},
      {"numbers", {"-c", "num:lc"}, "0X1F 'A'", "0x1f 'a'"},
      {"strings and comments",
       {"-c", "str:uc", "-c", "com:uppercase"},
       "\"ab\\n\" ! note \xC3\xA9",
       "\"AB\\N\" ! NOTE \xC3\xA9"},
      {"operators have no letters but mod, which is a keyword", {"-c", "op:uc"}, "a mod b", "a mod b"},
      {"the last rule counts", {"-c", "kw:uc", "-c", "kw:none"}, "if", "if"},
      {"pass is none", {"-c", "sym:uc", "-c", "sym:pass"}, "x", "x"},
  };
  for (const Case& c : cases) check(c);
}

TEST(Decorations, PrefixesSuffixesPrologueAndEpilogue) {
  // The blanks in "A:b " and " Z" must survive, as nothing is trimmed around the colon. An empty
  // text clears a prefix or suffix, whereas an empty epilogue line still prints its LF, hence the
  // two line ends after </pre>.
  const Case cases[] = {
      {"around every keyword", {"-p", "kw:<b>", "-s", "kw:</b>"}, "IF x", "<b>IF</b> x"},
      {"the text after the first colon, exactly", {"-p", "str:A:b ", "-s", "STR: Z"}, "\"s\"", "A:b \"s\" Z"},
      {"a later prefix replaces the earlier", {"-p", "kw:[", "-p", "kw:{"}, "IF", "{IF"},
      {"an empty text removes it", {"-p", "kw:[", "-p", "kw:", "-s", "kw:]", "-s", "kw:"}, "IF", "IF"},
      {"prologue and epilogue lines",
       {"-P", "<pre>", "-E", "</pre>", "-P", "two", "-E", ""},
       "x\n",
       "<pre>\ntwo\nx\n</pre>\n\n"},
  };
  for (const Case& c : cases) check(c);
}

TEST(Decorations, HtmlEscapesOnlyTheSourceText) {
  // Source text and decorations take different ways through Output, so the "<" of the source turns
  // into &lt; while the <i> around it is left alone. The case with -oHTML also shows that option
  // names ignore case.
  const Case cases[] = {
      {"an operator", {"-o", "html"}, "a<b", "a&lt;b"},
      {"in every class",
       {"-oHTML"},
       "x := a>b & \"<&>\" ! a<b&c\n",
       "x := a&gt;b &amp; \"&lt;&amp;&gt;\" ! a&lt;b&amp;c\n"},
      {"prefixes, suffixes, prologue and epilogue stay as written",
       {"-o", "html", "-p", "op:<i>", "-s", "op:</i>", "-P", "<pre>", "-E", "</pre>"},
       "a<b",
       "<pre>\na<i>&lt;</i>b</pre>\n"},
      {"reset with !", {"-o", "html", "-o", "!html"}, "a<b", "a<b"},
  };
  for (const Case& c : cases) check(c);
}

TEST(Decorations, StringMemoryHolds2048Bytes) {
  // Replaced prefixes give their memory back.
  std::vector<std::string> args;
  // Each prefix needs 121 bytes with its NUL, so 200 of them would take 24200 bytes of a 2048-byte
  // memory. The run succeeds only if each replaced text is freed. The letter changes from round to
  // round, so the output shows that the last one, 'r', is in force.
  for (int i = 0; i < 200; ++i) {
    args.push_back("-p");
    args.push_back("kw:" + std::string(120, static_cast<char>('a' + i % 26)));
  }
  auto r = print(args, "IF");
  EXPECT_EQ(r.out, std::string(120, static_cast<char>('a' + 199 % 26)) + "IF");
  EXPECT_EQ(r.status, 0);

  // Sixteen prologue lines of 120 characters take 1008 of the 1023 words
  // free; a line of 24 characters takes the last 15, one of 25 is too much.
  std::vector<std::string> lines;
  std::string prologue;
  for (int i = 0; i < 16; ++i) {
    lines.push_back("-P" + std::string(120, 'p'));
    prologue += std::string(120, 'p') + "\n";
  }
  // A line of 24 characters needs 24 + 4 = 28 bytes, or 14 words, and one more word for the block
  // itself makes 15. With 25 characters the 29 bytes round up to 15 words, and 16 are no longer
  // free.
  lines.push_back("-P" + std::string(24, 'q'));
  check({"the memory filled to the last word", lines, "x", prologue + std::string(24, 'q') + "\nx"});
  lines.back() += "q";
  // The prologue is missing from the expected output because the error comes while the options are
  // still being read, before anything is printed.
  check({"one byte beyond", lines, "x", "", error(1, "out of string memory"), 1});
}

TEST(CommandLine, OptionsValuesAndTheInputFile) {
  TempDir dir;
  vek::test::write_file(dir.file("in.vek"), "if x");
  const std::string in = dir.file("in.vek");
  const Case cases[] = {
      {"a value in the same argument", {"-ckw:uc"}, "if", "IF"},
      {"options act in the order given", {"-c", "kw:uc", "-c", "kw:lc"}, "IF", "if"},
      {"a value that begins with -", {"-P", "-x-"}, "", "-x-\n"},
      {"a lone - holds no letters", {"-", "-ckw:uc"}, "if", "IF"},
      {"the file named", {"-ckw:uc", in}, "ignored", "IF x"},
      {"arguments after the file are ignored", {in, "-ckw:uc", "other"}, "", "if x"},
      {"an unknown letter", {"-c", "kw:uc", "-x"}, "if", "", kUsage, 1},
      {"a value missing at the end", {"-c"}, "if", "", kUsage, 1},
      {"a value missing behind other letters", {"-P", "x", "-p"}, "", "", kUsage, 1},
      {"a file that cannot be opened",
       {dir.file("none.vek")},
       "",
       "",
       error(1, dir.file("none.vek") + ": cannot open file"),
       1},
      {"a directory", {dir.path()}, "", "", error(1, dir.path() + ": cannot open file"), 1},
  };
  for (const Case& c : cases) check(c);

  const std::string help = "\r\n" + kUsage +
                           "\r\n"
                           "-E line   - append line to epilogue\r\n"
                           "-P line   - append line to prologue\r\n"
                           "-c rule   - specify conversion rule\r\n"
                           "-f file   - load rulesets from given file\r\n"
                           "-o [!]opt - set or reset (!opt) option\r\n"
                           "-p rule   - specify token prefix\r\n"
                           "-r set    - specify a predefined ruleset\r\n"
                           "-s rule   - specify token suffix\r\n"
                           "\r\n"
                           "See $VEKDIR/vkprint.rules for example rules/options\r\n"
                           "\r\n";
  // The help goes to standard error with status 1, and the input is not printed. In the second
  // case the prologue already given is not printed either, and the letter behind the "?" is not
  // looked at.
  check({"the long help", {"-?"}, "if", "", help, 1});
  check({"the long help after other options", {"-P", "x", "-?c"}, "if", "", help, 1});
}

TEST(Messages, EveryErrorWithTheLineCounter) {
  // Three characters of target and colon plus 125 of text make 128, the longest rule accepted;
  // substr(3) is the text that must be printed. The cases with one more "u" must fail.
  const std::string rule_128 = "kw:" + std::string(125, 'u');
  const Case cases[] = {
      {"a name too long", {}, "\n" + std::string(129, 'n'), "\n", error(2, "token too long"), 1},
      {"a comment too long", {}, "!" + std::string(128, 'c'), "", error(1, "token too long"), 1},
      {"a number too long", {}, std::string(129, '7'), "", error(1, "token too long"), 1},
      {"a string too long", {}, "\"" + std::string(128, 's') + "\"", "", error(1, "token too long"), 1},
      {"a character literal not closed", {}, "x := 'ab';", "x := ", error(1, "missing '''"), 1},
      {"a character literal at the end", {}, "'\\", "", error(1, "missing '''"), 1},
      {"a string at the end", {}, "\"a\nb", "", error(2, "unexpected EOF"), 1},
      {"an escape at the end", {}, "\"a\\", "", error(1, "unexpected EOF"), 1},
      {"a bad character, with what came before it",
       {},
       "x := 1;\r\n\ty$",
       "x := 1;\r\n\ty",
       error(2, "bad input character: 0x24"),
       1},
      {"a control character", {}, "\x0b", "", error(1, "bad input character: 0x0B"), 1},
      {"a byte beyond ASCII", {}, "\xC3", "", error(1, "bad input character: 0xC3"), 1},
      {"a brace", {}, "{", "", error(1, "bad input character: 0x7B"), 1},
      {"the counter is a word, shown signed",
       {},
       std::string(39999, '\n') + "$",
       std::string(39999, '\n'),
       error(-25536, "bad input character: 0x24"),
       1},
      {"a bad target", {"-c", "Foo:uc"}, "x", "", error(1, "bad target: Foo"), 1},
      {"a prefix for a bad target", {"-p", "kwd:<b>"}, "x", "", error(1, "bad target: kwd"), 1},
      {"a rule of 128 characters", {"-p", rule_128}, "if", rule_128.substr(3) + "if"},
      {"a rule too long", {"-p", rule_128 + "u"}, "x", "", error(1, "rule too long"), 1},
      {"a conversion rule too long", {"-c", rule_128 + "u"}, "x", "", error(1, "rule too long"), 1},
      {"a rule without a colon", {"-c", "kwuc"}, "x", "", error(1, "bad rule: kwuc"), 1},
      {"a suffix rule without a colon", {"-s", "kw"}, "x", "", error(1, "bad rule: kw"), 1},
      {"a bad conversion", {"-c", "kw:Up"}, "x", "", error(1, "bad conversion type: Up"), 1},
      {"an unknown option", {"-o", "fancy"}, "x", "", error(1, "fancy: unknown option"), 1},
      {"an unknown option reset", {"-o!Fancy"}, "x", "", error(1, "Fancy: unknown option"), 1},
  };
  for (const Case& c : cases) check(c);
}

TEST(Messages, AWriteErrorFailsTheRun) {
  // Writes to /dev/full fail as if the disk were full, but not every system has the device.
  if (!vek::test::exists("/dev/full")) GTEST_SKIP() << "no /dev/full";
  auto r = vek::test::run({"/bin/sh", "-c", vek::test::tool("vkprint") + " >/dev/full"}, "x\ny\n");
  // The four bytes stay in the output buffer until the final flush, so the error appears only
  // after both line ends were counted: 1 + 2 = 3.
  EXPECT_EQ(r.err, error(3, "file write error"));
  EXPECT_EQ(r.status, 1);
  // A failure while the text is still coming stops the run there.
  r = vek::test::run({"/bin/sh", "-c", vek::test::tool("vkprint") + " >/dev/full"},
                     std::string(5000, '\n') + "x");
  EXPECT_EQ(r.err, error(1026, "file write error"));
  EXPECT_EQ(r.status, 1);
  // A reader that has gone is a write error too, not the end of the run by
  // a signal.
  vek::test::RunOptions gone;
  gone.output = vek::test::Output::ReaderGone;
  // The counter is 3 for the same reason as in the first run above: the short text is written only
  // at the end.
  check({"a reader that has gone", {}, "x\ny\n", "", error(3, "file write error"), 1}, gone);
}

}  // namespace
