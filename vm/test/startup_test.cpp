// Start-up: the banner, the program file, its header line and INIT.
#include <gtest/gtest.h>

#include <csignal>

#include "vm/test/program.h"

namespace vkx_test {
namespace {

TEST(Startup, NoArgumentPrintsTheBanner) {
  RunResult r = vek::test::run({vek::test::tool("vkx")});
  EXPECT_EQ(r.out,
            "VKX -- Virtual Vcode Machine, Version 5.5 (Vcode7)\n"
            "BPW = 2, Text = 62KB, Data = 62KB, Labels = 4096\n"
            "Extensions = VEK, System, TTYCtl, XMem\n");
  EXPECT_EQ(r.err, "");
  EXPECT_EQ(r.status, 0);
}

TEST(Startup, MissingProgramFile) {
  TempDir dir;
  // An empty name is still the detail, after its ": ".
  for (const std::string& name : {dir.file("none.vx"), std::string()}) {
    RunResult r = vek::test::run({vek::test::tool("vkx"), name});
    EXPECT_EQ(r.err, "VKX core fault: cannot open program: " + name + "\n" + std::string(kStartRegisters));
    EXPECT_EQ(r.status, 2);
  }
}

// A program that writes "ok" and halts with 4.
std::string ok_program() {
  Program p;
  uint16_t s = p.str("ok");
  p.print(s, 2).halt(4);
  return p.bytes();
}

TEST(Startup, FileStartsAreCheckedBeforeLoading) {
  // The index counts from 0: "#!" fills 0 and 1 and lf_index - 2 fillers follow, so header(1022)
  // is 1023 bytes long with its LF. An index below 2 would wrap the unsigned count.
  auto header = [](size_t lf_index) { return "#!" + std::string(lf_index - 2, 'x') + "\n"; };
  std::string body = ok_program();
  struct Case {
    const char* name;
    std::string file;
    const char* fault;  // nullptr: runs
  } cases[] = {
      {"no header", body, nullptr},
      {"header with LF at byte 1022", header(1022) + body, nullptr},
      {"header with LF at byte 1023", header(1023) + body, "#! header too long"},
      {"header without LF", "#!/usr/bin/vkx", "#! header too long"},
      {"empty file", "", "bad input program (magic match failed)"},
      {"header and nothing else", "#!/usr/bin/vkx\n", "bad input program (magic match failed)"},
      {"not Vcode", "\x84\x00\x00" + body, "bad input program (magic match failed)"},
      {"header, then not Vcode", "#!x\nCD", "bad input program (magic match failed)"},
      {"version 6", Builder().op(INIT, 6, 0).op(HALT, 0).bytes(), "unsupported vcode version"},
      {"version 7 then 8", body + Builder().op(INIT, 8, 0).bytes(), "unsupported vcode version"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    RunResult r = run(c.file);
    // The cases without a fault end in ok_program, hence "ok" and status 4.
    if (!c.fault) {
      EXPECT_EQ(r.out, "ok");
      EXPECT_EQ(r.err, "");
      EXPECT_EQ(r.status, 4);
    } else {
      // Empty output shows that the fault comes before any instruction runs. It matters most for
      // "version 7 then 8", whose first part alone would have written "ok" before the second INIT
      // was met.
      EXPECT_EQ(r.out, "");
      EXPECT_EQ(r.err, "VKX core fault: " + std::string(c.fault) + "\n" + std::string(kStartRegisters));
      EXPECT_EQ(r.status, 2);
    }
  }
}

// A module as the compiler writes it: INIT 7 1, CALL 1, HALT 0, DATA 0,
// ..., then the body CLAB 1, HDR, HINT 0, ..., END.
std::string module(std::string_view text) {
  Builder b;
  b.op(INIT, 7, 1).op(CALL, 1).op(HALT, 0).op(DATA, 0);
  b.name(IPROC, 1, "vek_write").op(CMAP, 3, 2);
  b.op(DLAB, 2).str(STR, text);
  b.op(CLAB, 1).op(HDR).op(HINT, 0);
  // A call of vek_write by hand: handle 1, the address of the text, its length and a zero
  // receiver. CLEAN 4 removes those four words and POP the result, so the body ends with the stack
  // as it found it.
  b.op(NUM, 1).op(LDGV, 2).op(NUM, static_cast<uint16_t>(text.size())).op(NUM, 0);
  b.op(ICALL, 1).op(CLEAN, 4).op(POP).op(END);
  return b.bytes();
}

TEST(Startup, ModuleRunsItsBodyOnceAndEndsWithZero) {
  RunResult r = run(module("body"));
  EXPECT_EQ(r.out, "body");
  EXPECT_EQ(r.err, "");
  // The status is that of HALT 0, reached once END has returned from the body to the instruction
  // after CALL 1.
  EXPECT_EQ(r.status, 0);
}

TEST(Startup, UnlinkedModulesCollideOnTheirLabels) {
  // Both modules define code label 1 and data label 2. The output stays empty although the first
  // module is complete, so labels are checked over the whole file before its body runs.
  RunResult r = run(module("one") + module("two"));
  EXPECT_EQ(r.out, "");
  EXPECT_EQ(r.err, "VKX core fault: duplicate label\n" + std::string(kStartRegisters));
  EXPECT_EQ(r.status, 2);
}

// vkx leaves SIGPIPE at its default: a program writing to a reader that
// has gone ends there, whether or not it looks at its write errors.
TEST(Startup, AReaderThatHasGoneEndsTheProgram) {
  RunOptions gone;
  gone.output = vek::test::Output::ReaderGone;
  RunResult r = run(ok_program(), {}, gone);
  EXPECT_TRUE(r.signaled);
  EXPECT_EQ(r.status, 128 + SIGPIPE);
  EXPECT_EQ(r.err, "");
}

TEST(Startup, ProgramReadThroughAPipe) {
  // One pass without seeking: a program that is not a regular file runs.
  TempDir dir;
  vek::test::write_file(dir.file("p.vx"), ok_program());
  // A shell pipeline ends with the status of its last command, so the 4 checked below is that of
  // vkx and not of cat.
  RunResult r = vek::test::run(
      {"/bin/sh", "-c", "cat " + dir.file("p.vx") + " | " + vek::test::tool("vkx") + " /dev/stdin"});
  EXPECT_EQ(r.out, "ok");
  EXPECT_EQ(r.status, 4);
}

}  // namespace
}  // namespace vkx_test
