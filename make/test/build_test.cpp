// Deciding what to rebuild by file dates, the trace levels, echoing and
// running the actions, and a standard output that refuses them.
#include <gtest/gtest.h>

#include <map>

#include "make/test/support.h"

using namespace vek::make::test;
namespace t = vek::test;

namespace {

// Two levels of dependencies: prog needs two objects, each object needs one source, and the
// sources have no rules. Each action prints a text of its own, so the output tells which targets
// were rebuilt and in what order.
const std::string kProgram =
    "prog: main.o util.o\n\t@echo link prog\n"
    "main.o: main.c\n\t@echo cc main\n"
    "util.o: util.c\n\t@echo cc util\n";

struct DateCase {
  const char* what;
  std::map<std::string, int> minutes;  // files and their dates; absent files do not exist
  std::string out;
};

TEST(Build, ByFileDates) {
  // Every file here is newer than what it depends on: 10 over 5 over 1.
  const std::map<std::string, int> fresh = {
      {"prog", 10}, {"main.o", 5}, {"util.o", 5}, {"main.c", 1}, {"util.c", 1}};
  // Works on a copy of `fresh`, so a case names only the files that differ.
  auto with = [&](std::map<std::string, int> changes, std::vector<std::string> missing = {}) {
    auto m = fresh;
    for (auto& [k, v] : changes) m[k] = v;
    for (auto& k : missing) m.erase(k);
    return m;
  };
  // In the second case main.c (8) is newer than main.o (5), but main.o is older than prog (10) and
  // is never entered. In the last, util.o (10) is newer than prog (9) and is entered, util.c (11)
  // is newer than util.o, and both actions run.
  const DateCase cases[] = {
      {"everything up to date", fresh, ""},
      {"an older dependency is not visited, though its source is newer", with({{"main.c", 8}}), ""},
      {"a newer object relinks without recompiling", with({{"main.o", 11}}), "link prog\n"},
      {"a missing program is linked again", with({}, {"prog"}), "link prog\n"},
      {"a missing object is compiled, and so is everything that needs it", with({}, {"main.o"}),
       "cc main\nlink prog\n"},
      {"a missing source rebuilds its object although it has no rule", with({}, {"util.c", "prog"}),
       "cc util\nlink prog\n"},
      {"a date one minute later counts", with({{"util.o", 10}, {"util.c", 11}, {"prog", 9}}),
       "cc util\nlink prog\n"},
  };
  for (const DateCase& c : cases) {
    // A new workspace for each case, so that no file of an earlier case counts as present.
    Workspace w(kProgram);
    for (auto& [name, minutes] : c.minutes) w.date(name, minutes);
    auto r = vkmake(w);
    EXPECT_EQ(r.status, 0) << c.what << "\n" << r.err;
    EXPECT_EQ(r.out, c.out) << c.what;
  }
}

TEST(Build, UpToDateGoalTracesOneLevel) {
  Workspace w(kProgram);
  // Five equal dates: a dependency as old as its target is not newer, so only the goal is entered.
  for (const char* f : {"main.c", "util.c", "main.o", "util.o", "prog"}) w.date(f, 30);
  auto r = vkmake(w, {"-dx"});
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(r.out, lines({"+ entering prog", "+ leaving prog"}));
}

TEST(Build, TraceLevels) {
  const std::string makefile = "t: n o\n\t@echo t\n";
  const std::string entering = lines({"+ entering t"});
  // n (20) is newer than t (10), so it is entered and t is rebuilt; n itself has no actions and
  // prints no rebuilding line. Level 2 adds this comparison, level 3 also the one for the older o.
  const std::string newer = lines({"+ n (2020-01-01 00:20.00) is newer than t (2020-01-01 00:10.00)"});
  const std::string inner = lines({"++ entering n", "++ leaving n"});
  const std::string older = lines({"+ o (2020-01-01 00:05.32) is older than t (2020-01-01 00:10.00)"});
  const std::string rest = lines({"+ rebuilding t"}) + "t\n" + lines({"+ leaving t"});
  const std::pair<const char*, std::string> cases[] = {
      {"-dx", entering + inner + rest},
      {"-dx2", entering + newer + inner + rest},
      {"-dx3", entering + newer + inner + older + rest},
  };
  for (const auto& [option, out] : cases) {
    Workspace w(makefile);
    w.date("t", 10);
    w.date("n", 20);
    w.date("o", 5);
    auto r = vkmake(w, {option});
    EXPECT_EQ(r.out, out) << option << "\n" << t::escaped(r.out);
  }
}

TEST(Build, EveryPathBuildsAgain) {
  // No action creates c, so it is still missing when b asks for it after a, and its action runs a
  // second time.
  Workspace w("all: a b\na: c\n\t@echo a\nb: c\n\t@echo b\nc:\n\t@echo c\n");
  auto r = vkmake(w);
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.out, "c\na\nc\nb\n");
}

TEST(Build, DateReadAgainAfterTheActions) {
  // c is missing when `all` looks at it and is created by its touch action. When b looks at it
  // afterwards, the trace must show a real date.
  Workspace w("all: c b\nb: c\n\t@echo b\nc:\n\t@touch c\n");
  auto r = vkmake(w, {"-dx2"});
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_NE(r.out.find("+ c (NONEXISTANT) is newer than all (NONEXISTANT)"), std::string::npos) << r.out;
  // The leading 2 belongs to the year. The date is the time of the test run, so only the text
  // around it and the length of the line can be compared.
  size_t later = r.out.find("++ c (2");
  ASSERT_NE(later, std::string::npos) << r.out;
  std::string line = r.out.substr(later, r.out.find('\r', later) - later);
  EXPECT_TRUE(line.ends_with(") is newer than b (NONEXISTANT)")) << line;
  EXPECT_EQ(line.size(), std::string("++ c (2020-01-01 00:00.00) is newer than b (NONEXISTANT)").size())
      << line;
}

TEST(Build, EchoAtSignAndMinus) {
  // An '@' counts only before the minus: "@-false" is silent, while "-@echo" is echoed and looks
  // for a program named "@echo". The minus forgives the failure of false but not a program that
  // cannot be found.
  Workspace w("t:\n\techo one\n\t@echo two\n\t-false\n\t@-false\n\t-@echo three\n");
  auto r = vkmake(w);
  EXPECT_EQ(r.out, lines({"\techo one"}) + "one\ntwo\n" + lines({"\t-false", "\t-@echo three"}));
  EXPECT_EQ(r.err, error(6, "program not found: @echo"));
  EXPECT_EQ(r.status, 1);
}

TEST(Build, QuietAndNoExecution) {
  // The directory sub does not exist, so status 0 under -n also shows that the built-in cd was not
  // carried out.
  const std::string makefile = "t:\n\techo one > f\n\t@echo two\n\tcd sub\n";
  const std::pair<std::vector<std::string>, std::string> cases[] = {
      {{"-n"}, lines({"\techo one > f", "\tcd sub"})},
      {{"-nq"}, ""},
  };
  for (const auto& [args, out] : cases) {
    Workspace w(makefile);
    auto r = vkmake(w, args);
    EXPECT_EQ(r.status, 0) << args[0] << r.err;
    EXPECT_EQ(r.out, out) << args[0];
    EXPECT_FALSE(t::exists(w.file("f"))) << args[0];
  }
  Workspace w("t:\n\techo one > f\n\t@echo two\n");
  auto r = vkmake(w, {"-q"});
  EXPECT_EQ(r.out, "two\n");
  EXPECT_EQ(w.read("f"), "one\n");
}

TEST(Build, FailingActionStopsTheRun) {
  // The line of an action counts from its rule's line, one per action.
  Workspace w("A = 1\nt: u\n# note\n\ttrue\n\tfalse\n\techo never\nu:\n\t@echo u\n");
  auto r = vkmake(w, {"-q"});
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(r.out, "u\n");
  EXPECT_EQ(r.err, error(4, "command returned failure: false"));
}

TEST(Build, RefusedStandardOutputEndsTheRun) {
  // Nothing runs after an echo, a trace line, a dump or the usage text
  // that did not arrive.
  const std::string makefile = "t:\n\ttouch made\n";
  // `line` is the number the error must carry: 2 for the echo of the first action, 3 for a trace
  // line or dump written once the two-line makefile has been read, 0 for the usage text, which
  // comes before any reading. The -q keeps echoes out of the middle cases.
  const struct {
    std::vector<std::string> args;
    int line;
  } cases[] = {{{}, 2}, {{"-q", "-dx"}, 3}, {{"-q", "-dm"}, 3}, {{"-z"}, 0}};
  for (t::Output output : t::kRefusingOutputs) {
    for (const auto& c : cases) {
      Workspace w(makefile);
      t::RunOptions o = env({{"PATH", "/usr/bin:/bin"}});
      o.cwd = w.path();
      // A COMSPEC inherited from the tester's environment would switch on DOS mode.
      o.unset = {"COMSPEC"};
      o.output = output;
      std::vector<std::string> argv{t::tool("vkmake")};
      argv.insert(argv.end(), c.args.begin(), c.args.end());
      auto r = t::run(argv, {}, o);
      const std::string what =
          (output == t::Output::FullDisk ? "full" : "gone") + (c.args.empty() ? "" : " " + c.args[0]);
      // Writing to a closed pipe must come back to vkmake as an error; a death by signal would
      // leave no message.
      EXPECT_FALSE(r.signaled) << what;
      EXPECT_EQ(r.status, 1) << what;
      EXPECT_EQ(r.err, error(c.line, "file write error")) << what;
      // The file exists only if touch ran, so its absence shows that the run ended before the
      // first action.
      EXPECT_FALSE(t::exists(w.file("made"))) << what;
    }
  }
}

}  // namespace
