// Running actions: built-in cd, shell commands, redirections, the word
// limit and the program search, with the errors of each.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <tuple>

#include "make/test/support.h"

using namespace vek::make::test;
namespace t = vek::test;

namespace {

// Prints its arguments, one per line in brackets.
const std::string kArgs = "for a in \"$@\"; do printf '[%s]\\n' \"$a\"; done\n";

void add_args(const Workspace& w) { w.script("args", kArgs); }

// Runs a makefile of one silent action in a workspace with the args script.
vek::test::RunResult run_action(const std::string& action) {
  Workspace w("t:\n\t@" + action + "\n");
  add_args(w);
  return vkmake(w);
}

TEST(Actions, BuiltinCd) {
  Workspace w("t:\n\tcd sub\n\t@cat here\n\tcd ..\n\t@cat top\n");
  mkdir(w.file("sub").c_str(), 0755);
  w.write("sub/here", "in sub\n");
  w.write("top", "on top\n");
  auto r = vkmake(w, {"-q"});
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.out, "in sub\non top\n");

  Workspace missing("t:\n\tcd nowhere\n");
  r = vkmake(missing);
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(r.err, error(2, "cd: no such directory: nowhere"));
}

TEST(Actions, CdAsAProgram) {
  // -c, or any other number of words, makes cd an ordinary program.
  const std::tuple<std::string, std::vector<std::string>, std::string> cases[] = {
      {"t:\n\tcd sub\n", {"-cq"}, "program cd sub\n"},
      {"t:\n\tcd sub x\n", {"-q"}, "program cd sub x\n"},
  };
  for (const auto& [makefile, args, out] : cases) {
    Workspace w(makefile);
    mkdir(w.file("bin").c_str(), 0755);
    w.script("bin/cd", "echo \"program cd $*\"\n");
    auto r = vkmake(w, args, env({{"PATH", "bin:/usr/bin:/bin"}}));
    EXPECT_EQ(r.status, 0) << makefile << r.err;
    EXPECT_EQ(r.out, out) << makefile;
  }
}

TEST(Actions, ShellCommands) {
  Workspace w("t:\n\t(echo one; echo two > f)  \n\t@(printf '%s\\n' \"a  b\" | tr a-z A-Z)\n");
  auto r = vkmake(w, {"-q"});
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.out, "one\nA  B\n");
  EXPECT_EQ(w.read("f"), "two\n");

  // The words of SHELL, then the whole command as one word, redirections
  // left alone.
  Workspace shell("SHELL = ./args -x \"y z\"\nt:\n\t@(a  b >f)\n");
  add_args(shell);
  r = vkmake(shell);
  EXPECT_EQ(r.out, "[-x]\n[y z]\n[(a  b >f)]\n");
  EXPECT_FALSE(t::exists(shell.file("f")));

  for (const char* action : {"(echo a", "(echo a) b"}) {
    Workspace bad(std::string("t:\n\t@") + action + "\n");
    r = vkmake(bad);
    EXPECT_EQ(r.status, 1) << action;
    EXPECT_EQ(r.err, error(2, "unbalanced parentheses")) << action;
  }
}

TEST(Actions, Redirections) {
  Workspace w(
      "t:\n"
      "\t./args a >out b\n"
      "\tcat < out > copy\n"
      "\t./args c >>copy\n"
      "\t./args d >first >last\n"
      "\t./args e <in\n");
  add_args(w);
  w.write("in", "");
  auto r = vkmake(w, {"-q"});
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.out, "[e]\n");
  EXPECT_EQ(w.read("out"), "[a]\n[b]\n");
  EXPECT_EQ(w.read("copy"), "[a]\n[b]\n[c]\n");
  EXPECT_FALSE(t::exists(w.file("first")));
  EXPECT_EQ(w.read("last"), "[d]\n");
}

TEST(Actions, RedirectionErrors) {
  const std::pair<const char*, std::string> cases[] = {
      {"./args >", "missing name after '<' or '>'"},
      {"./args a <", "missing name after '<' or '>'"},
      {"./args <missing", "file not found: missing"},
      {"./args >>missing", "cannot append to file: missing"},
      {"./args > nodir/x", "cannot create file: nodir/x"},
  };
  for (const auto& [action, message] : cases) {
    auto r = run_action(action);
    EXPECT_EQ(r.status, 1) << action;
    EXPECT_EQ(r.out, "") << action;
    EXPECT_EQ(r.err, error(2, message)) << action;
  }
}

TEST(Actions, RedirectionsReachTheProgramWhenStandardHandlesAreClosed) {
  // A file opened then takes the number of the missing handle.
  const struct {
    const char* closed;  // shell redirections that close vkmake's handles
    const char* action;
  } cases[] = {
      {"<&- >&-", "cat <in >out"},
      {"<&-", "cat <in >out"},
      {">&-", "cat in >out"},
      {">&-", "cat in >>out"},
  };
  for (const auto& c : cases) {
    Workspace w(std::string("t:\n\t@") + c.action + "\n");
    w.write("in", "text\n");
    w.write("out", "");
    t::RunOptions o;
    o.cwd = w.path();
    o.env["PATH"] = "/usr/bin:/bin";
    o.unset = {"COMSPEC"};
    auto r = t::run({"/bin/sh", "-c", std::string("exec \"$0\" ") + c.closed, t::tool("vkmake")}, {}, o);
    EXPECT_EQ(r.status, 0) << c.closed << " " << c.action << "\n" << r.err;
    EXPECT_EQ(w.read("out"), "text\n") << c.closed << " " << c.action;
  }
}

TEST(Actions, AClosedPipeEndsAProgramAsItWouldFromAShell) {
  // vkmake reports a closed pipe of its own as a write error; the programs
  // it runs still end quietly on theirs.
  auto r = run_action("(yes | head -n 1)");
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.out, "y\n");
  EXPECT_EQ(r.err, "");
}

TEST(Actions, SixteenWords) {
  // The redirection does not count.
  std::string fifteen, printed;
  for (int i = 2; i <= 16; ++i) {
    fifteen += " " + std::to_string(i);
    printed += "[" + std::to_string(i) + "]\n";
  }
  auto r = run_action("./args" + fifteen + " >/dev/stdout");
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.out, printed);

  r = run_action("./args" + fifteen + " 17");
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(r.out, "");
  EXPECT_EQ(r.err, error(2, "too many arguments: ./args" + fifteen + " 17"));
}

TEST(Actions, ProgramsNotFoundOrFailing) {
  const std::pair<const char*, std::string> cases[] = {
      {"nosuch x", "program not found: nosuch"},
      {"args x", "program not found: args"},                 // "." is not searched outside DOS mode
      {"./nosuch x", "command returned failure: ./nosuch"},  // a slash skips the search
      {"./args x >out", ""},
      {"-./nosuch", ""},
      {"\"./args\" x", ""},
  };
  for (const auto& [action, message] : cases) {
    auto r = run_action(action);
    EXPECT_EQ(r.status, message.empty() ? 0 : 1) << action;
    EXPECT_EQ(r.err, message.empty() ? "" : error(2, message)) << action;
  }
}

// The file names that trace level 4 reports.
std::vector<std::string> located(const std::string& out) {
  std::vector<std::string> names;
  const std::string mark = "+ locating program: ";
  for (size_t p = out.find(mark); p != std::string::npos; p = out.find(mark, p + 1)) {
    size_t start = p + mark.size();
    names.push_back(out.substr(start, out.find('\r', start) - start));
  }
  return names;
}

TEST(Actions, SearchAlongPath) {
  Workspace w("t:\n\t@tool\n");
  mkdir(w.file("bin").c_str(), 0755);
  w.script("bin/tool", "echo found in bin\n");
  w.script("tool", "echo found in dot\n");
  auto r = vkmake(w, {"-dx4"}, env({{"PATH", "none:bin:/usr/bin"}}));
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(located(r.out), (std::vector<std::string>{"none/tool", "bin/tool"}));
  EXPECT_NE(r.out.find("found in bin\n"), std::string::npos);
}

TEST(Actions, SearchInDosMode) {
  // With COMSPEC set, "." comes first and every name is tried with the
  // extensions; a PATH with a backslash is split at semicolons.
  Workspace w("t:\n\t@tool\n");
  mkdir(w.file("bin").c_str(), 0755);
  w.script("bin/tool.bat", "echo found the batch file\n");
  auto r = vkmake(w, {"-dx4"}, env({{"COMSPEC", "/bin/sh"}, {"PATH", "a\\b;bin"}}));
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(located(r.out),
            (std::vector<std::string>{"./tool", "./tool.com", "./tool.exe", "./tool.bat", "a\\b/tool",
                                      "a\\b/tool.com", "a\\b/tool.exe", "a\\b/tool.bat", "bin/tool",
                                      "bin/tool.com", "bin/tool.exe", "bin/tool.bat"}));
  EXPECT_NE(r.out.find("found the batch file\n"), std::string::npos);

  // A name with a backslash is tried as it stands, with the extensions.
  Workspace back("t:\n\t@dir\\tool x\n");
  back.script("dir\\tool.exe", "echo backslash $1\n");
  r = vkmake(back, {"-dx4"}, env({{"COMSPEC", "/bin/sh"}}));
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(located(r.out), (std::vector<std::string>{"dir\\tool", "dir\\tool.com", "dir\\tool.exe"}));
  EXPECT_NE(r.out.find("backslash x\n"), std::string::npos);
}

TEST(Actions, PassToCommandProcessor) {
  Workspace w("t:\n\t@nosuch a \"b c\"\n");
  add_args(w);
  auto r = vkmake(w, {"-S"}, env({{"COMSPEC", "./args"}}));
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.out, "[/c]\n[nosuch]\n[a]\n[b c]\n");

  r = vkmake(w, {"-S"});
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(r.err, error(2, "$COMSPEC is undefined"));

  // The command processor and /c count among the sixteen words.
  Workspace many("t:\n\t@nosuch 2 3 4 5 6 7 8 9 10 11 12 13 14 15\n");
  add_args(many);
  r = vkmake(many, {"-S"}, env({{"COMSPEC", "./args"}}));
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(r.err, error(2, "too many arguments: nosuch 2 3 4 5 6 7 8 9 10 11 12 13 14 15"));
}

}  // namespace
