// The command line: the usage text and what the option letters do.
#include <gtest/gtest.h>

#include "make/test/support.h"

using namespace vek::make::test;
namespace t = vek::test;

namespace {

// Compared whole with standard output, so the empty first and last lines count.
const std::string kUsage = lines({
    "",
    "Usage: vkmake [-cnqS] [-d[mt][x[1-9]]] [-f makefile] [target]",
    "",
    "-c      do not use builtin 'cd' command",
    "-n      do not execute receipes",
    "-q      do not echo commands",
    "-d[mtx] dump: -dm = macros, -dt = targets -dx = trace",
    "        -dx[1-9] = set trace level",
    "-f file read rules from 'file'",
    "-S      pass unknown commands to $COMSPEC (DOS only)",
    "target  rebuild 'target' (default: first in file)",
    "",
});

const std::string kMakefile = "A = 1\nt:\n\t@echo made\n";
const std::string kMacros = lines({"A\t=\t1", "SHELL\t=\t/bin/sh -c", "MAKE\t=\tvkmake"});
const std::string kTargets = lines({"# date(t) = NONEXISTANT", "t:\t", "\t@echo made"});

// A refused command line prints the usage to standard output, leaves standard error empty and ends
// with 1 before the makefile is read. Options must precede the single goal, and each dump letter
// needs its own d: -dmt is refused, -dmdt is accepted below.
TEST(CommandLine, Usage) {
  const std::vector<std::vector<std::string>> cases = {
      {"-z"}, {"-dmt"}, {"-n0"}, {"t", "u"}, {"t", "-n"}, {"-f"}, {"-nq", "-f"}, {"-x"}, {"-N"},
  };
  for (const auto& args : cases) {
    Workspace w(kMakefile);
    auto r = vkmake(w, args);
    EXPECT_EQ(r.status, 1) << args[0];
    EXPECT_EQ(r.out, kUsage) << args[0];
    EXPECT_EQ(r.err, "") << args[0];
  }
}

struct Case {
  std::vector<std::string> args;
  std::string out;
};

TEST(CommandLine, DumpsAndTraceLevels) {
  // This line comes from the echo program and ends in LF alone; vkmake's own lines end in CR LF.
  const std::string built = "made\n";
  const std::string traced = lines({"+ entering t", "+ rebuilding t"}) + built + lines({"+ leaving t"});
  // A bare -d turns on both dumps and the trace. Macros come before targets, and both before the
  // build. With -n the trace still says "rebuilding", though nothing runs.
  const Case cases[] = {
      {{"-dm"}, kMacros + built},
      {{"-dt"}, kTargets + built},
      {{"-dm", "-dt"}, kMacros + kTargets + built},
      {{"-dmdt"}, kMacros + kTargets + built},
      {{"-d"}, kMacros + kTargets + traced},
      {{"-dx"}, traced},
      {{"-3", "-dx"}, traced},  // a digit before tracing is on is ignored
      {{"-dx3"}, traced},
      {{"-d2q"}, kMacros + kTargets + traced},
      {{"-nq", "-dx"}, lines({"+ entering t", "+ rebuilding t", "+ leaving t"})},
      {{"-n"}, ""},  // an at sign hides the echo also with -n
      {{"t"}, built},
  };
  for (const Case& c : cases) {
    Workspace w(kMakefile);
    auto r = vkmake(w, c.args);
    EXPECT_EQ(r.status, 0) << c.args[0] << "\n" << r.err;
    EXPECT_EQ(r.out, c.out) << c.args[0] << "\n" << t::escaped(r.out);
  }
}

TEST(CommandLine, GoalThatIsNoTarget) {
  Workspace w(kMakefile);
  auto r = vkmake(w, {"-dm", "zz"});
  EXPECT_EQ(r.status, 1);
  // run() writes the dumps before it looks up the goal, so they appear even when the goal is
  // unknown.
  EXPECT_EQ(r.out, kMacros);  // the dumps come first
  EXPECT_EQ(r.err, error(4, "don't know how to make 'zz'"));
}

}  // namespace
