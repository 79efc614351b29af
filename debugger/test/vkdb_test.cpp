// vkdb end to end: command scripts over the test programs and their
// transcripts, the profile of a run, and the command line.
#include <gtest/gtest.h>

#include <filesystem>

#include "debugger/test/programs.h"
#include "vcode/vcode.h"

namespace vek::debugger::test {
namespace {

namespace fs = std::filesystem;
using vek::test::read_file;

const std::string kCases = std::string(VEK_TEST_SOURCE_DIR) + "/cases";

// Every cases/NAME.cmd is a script: NAME.args holds vkdb's arguments,
// NAME.out the transcript (prompt, command, answers, and what the program
// writes), NAME.err what vkdb writes on standard error (default none).
TEST(Vkdb, TranscriptsOfTheCommandScripts) {
  int cases = 0;
  for (const auto& e : fs::directory_iterator(kCases)) {
    if (e.path().extension() != ".cmd") continue;
    const std::string base = kCases + "/" + e.path().stem().string();
    SCOPED_TRACE(e.path().stem().string());
    auto r = vkdb(words(*read_file(base + ".args")), *read_file(base + ".cmd"));
    EXPECT_EQ(r.out, read_file(base + ".out").value_or("(no .out file)"));
    EXPECT_EQ(r.err, read_file(base + ".err").value_or(""));
    EXPECT_EQ(r.status, 0);
    ++cases;
  }
  EXPECT_GE(cases, 8);
}

// The counts are exact: every instruction of the run, by procedure and by
// line, and the calls.
TEST(Vkdb, ProfileOfARun) {
  const std::string prof = programs() + "/rec.prof";
  auto r = vkdb({"-p", "-o", "rec.prof", "-s", "rec.vek", "rec.vx"});
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(r.out, "vek\n");
  // The total is what the counting build of vkx counts (bench/).
  EXPECT_EQ(
      r.err,
      "vkdb: 204 instructions; most in fact (42.65%), at rec.vek:22 (14.71%); the profile is in rec.prof\n");
  EXPECT_EQ(read_file(prof), read_file(kCases + "/rec.prof"));
}

// What the program writes and how it ends stay as under vkx, a fault
// report too; the profile adds one line on standard error.
TEST(Vkdb, ProfiledRunsWriteAndEndAsUnderVkx) {
  struct Run {
    std::vector<std::string> sources, args;
    std::string input;
  } runs[] = {
      {{"rec.vek"}, {"rec.vx"}, ""},
      {{"counter.vek", "div.vek"}, {"div.vx"}, ""},
      {{"echo.vek"}, {"echo.vx", "one two"}, "from standard input\n"},
      {{}, {"plain.vx"}, ""},
  };
  for (const Run& run : runs) {
    SCOPED_TRACE(run.args[0]);
    std::vector<std::string> args{"-p"};
    for (const auto& s : run.sources) args.insert(args.end(), {"-s", s});
    args.insert(args.end(), run.args.begin(), run.args.end());
    auto profiled = vkdb(args, run.input);
    auto plain = vkx(run.args, run.input);
    EXPECT_EQ(profiled.out, plain.out);
    EXPECT_EQ(profiled.status, plain.status);
    size_t summary = profiled.err.find("vkdb: ");
    ASSERT_NE(summary, std::string::npos) << profiled.err;
    size_t end = profiled.err.find('\n', summary);
    EXPECT_EQ(profiled.err.substr(0, summary) + profiled.err.substr(end + 1), plain.err);
    EXPECT_NE(profiled.err.find("the profile is in vkdb.prof"), std::string::npos);
  }
}

TEST(Vkdb, CommandLineErrors) {
  struct Case {
    std::vector<std::string> args;
    int status;
    std::string first_line;  // of standard error
  } cases[] = {
      {{}, 2, "vkdb: no program given"},
      {{"-x", "rec.vx"}, 2, "vkdb: unknown option: -x"},
      {{"-s"}, 2, "vkdb: an option lacks its value: -s"},
      {{"-o", "p", "rec.vx"}, 2, "vkdb: -o names the profile file: it goes with -p"},
      {{"missing.vx"}, 1, "vkdb: cannot read missing.vx: No such file or directory"},
      {{"rec.vek"}, 1, "vkdb: rec.vek: not a Vcode program (magic match failed)"},
      {{"-s", "missing.vek", "rec.vx"}, 1, "vkdb: cannot read missing.vek: No such file or directory"},
      {{"-s", "a", "-s", "b", "-s", "c", "-s", "d", "plain.vx"},
       1,
       "vkdb: 4 sources for the 2 modules of plain.vx"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.first_line);
    auto r = vkdb(c.args, "quit\n");
    EXPECT_EQ(r.status, c.status);
    EXPECT_EQ(r.err.substr(0, r.err.find('\n')), c.first_line);
    EXPECT_EQ(r.out, "");
  }
  auto help = vkdb({"--help"});
  EXPECT_EQ(help.status, 0);
  EXPECT_TRUE(help.out.starts_with("Usage: vkdb")) << help.out;
}

// A program that does not load is said so at run; nothing else of it can
// be looked at but its text.
TEST(Vkdb, AProgramThatDoesNotLoad) {
  vcode::Builder b;
  b.op(vcode::INIT, 7, 1).op(vcode::CALL, 1).op(vcode::HALT, 0).op(vcode::DATA, 0);
  b.name(vcode::IPROC, 1, "nope").op(vcode::CLAB, 1).op(vcode::HDR).op(vcode::HINT, 0).op(vcode::END);
  vek::test::write_file(programs() + "/bad.vx", b.bytes());
  auto r = vkdb({"bad.vx"}, "run\nbt\nprint x\nbreak *6\nquit\n");
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(r.out,
            "(vkdb) run\n"
            "VKX core fault: unsupported interface: nope\n"
            "(vkdb) bt\n"
            "No stack.\n"
            "(vkdb) print x\n"
            "The program cannot be loaded: unsupported interface: nope\n"
            "(vkdb) break *6\n"
            "Breakpoint 1 at 0x0006.\n"
            "(vkdb) quit\n");
}

// A source that is not the one the module was compiled from is said so,
// and its procedures stay unnamed; lines still come from the module.
TEST(Vkdb, SourceThatDoesNotMatchItsModule) {
  auto r = vkdb({"-s", "two.vek", "rec.vx"}, "break 11\nrun\nbt\n");
  EXPECT_EQ(r.err,
            "vkdb: warning: two.vek does not match module 3 of the program (0 procedures against 1): "
            "its procedures stay unnamed\n");
  EXPECT_NE(r.out.find("#0  ?? (n=4) at two.vek:11"), std::string::npos) << r.out;
}

}  // namespace
}  // namespace vek::debugger::test
