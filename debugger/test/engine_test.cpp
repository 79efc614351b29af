// The program in the debugger's process: stops before marked
// instructions, exact counts, and the end of the run coming back as an
// outcome instead of ending the process.
#include "debugger/engine.h"

#include <dirent.h>

#include <gtest/gtest.h>

#include "tests/harness/harness.h"
#include "vcode/vcode.h"

namespace vek::debugger {
namespace {

using namespace vek::vcode;

std::string written(const vek::test::TempDir& dir, const std::string& bytes) {
  std::string path = dir.file("p.vx");
  vek::test::write_file(path, bytes);
  return path;
}

// n := 3; REPEAT n := n - 1 UNTIL n = 0; HALT 5. INCG at 13 runs three times.
std::string countdown() {
  Builder b;
  b.op(INIT, 7, 1).op(CALL, 1).op(HALT, 0).op(DATA, 0).op(DLAB, 2).op(VEC, 0);
  b.op(CLAB, 1).op(HDR).op(HINT, 0).op(NUM, 3).op(SAVG, 2);
  b.op(CLAB, 3).op(INCG, 2, static_cast<uint16_t>(-1)).op(LDG, 2).op(BRT, 3).op(HALT, 5);
  return b;
}

TEST(Engine, StopsBeforeMarkedInstructionsAndGoesOnPastThem) {
  vek::test::TempDir dir;
  Inferior inf;
  ASSERT_EQ(inf.load(written(dir, countdown()), {"p.vx"}).kind, Outcome::Stopped);
  std::vector<uint8_t> stops(0x10000, 0);
  stops[13] = 1;
  int asked = 0;
  auto always = [&](const Registers& r) {
    ++asked;
    EXPECT_EQ(r.ip, 13);
    return true;
  };
  // The instruction a run resumes at goes without asking: each resume
  // stops at the next visit.
  for (int left = 3; left > 0; --left) {
    Outcome o = inf.resume(stops.data(), always);
    ASSERT_EQ(o.kind, Outcome::Stopped);
    EXPECT_EQ(inf.registers().ip, 13);
    EXPECT_EQ(inf.word(2), left);
    EXPECT_EQ(inf.word(3), left);  // an odd address reads the word below
  }
  Outcome o = inf.resume(stops.data(), always);
  EXPECT_EQ(o.kind, Outcome::Exited);
  EXPECT_EQ(o.status, 5);
  EXPECT_EQ(asked, 3);
  EXPECT_FALSE(inf.running());
}

TEST(Engine, CountsEveryInstructionItRuns) {
  vek::test::TempDir dir;
  Inferior inf;
  inf.load(written(dir, countdown()), {"p.vx"});
  std::vector<uint8_t> none(0x10000, 0);
  std::vector<uint64_t> counts(0x10000, 0);
  Outcome o = inf.resume(
      none.data(), [](const Registers&) { return false; }, counts.data());
  EXPECT_EQ(o.kind, Outcome::Exited);
  uint64_t total = 0;
  for (uint64_t c : counts) total += c;
  EXPECT_EQ(total, 14u);  // CALL, HDR, NUM, SAVG, three times INCG LDG BRT, HALT
  EXPECT_EQ(counts[13], 3u);
  EXPECT_EQ(counts[21], 3u);
  EXPECT_EQ(counts[24], 1u);
  EXPECT_EQ(counts[3], 0u);  // the HALT after CALL 1 is never reached
}

TEST(Engine, AFaultComesBackWithItsMessageAndPlace) {
  vek::test::TempDir dir;
  Builder b;
  b.op(INIT, 7, 1).op(CALL, 1).op(HALT, 0).op(DATA, 0);
  b.op(CLAB, 1).op(HDR).op(HINT, 0).op(NUM, 5).op(NUM, 0).op(DIV).op(POP).op(END);
  Inferior inf;
  inf.load(written(dir, b), {"p.vx"});
  std::vector<uint8_t> none(0x10000, 0);
  Outcome o = inf.resume(none.data(), [](const Registers&) { return false; });
  EXPECT_EQ(o.kind, Outcome::Faulted);
  EXPECT_EQ(o.message, "divide by zero");
  EXPECT_EQ(o.at, 13);
  EXPECT_EQ(inf.registers().ip, 14);  // as the fault report shows it
  EXPECT_EQ(inf.word(inf.registers().sp), 0);
}

TEST(Engine, LoadFaults) {
  vek::test::TempDir dir;
  Inferior missing;
  Outcome o = missing.load(dir.file("none.vx"), {"none.vx"});
  EXPECT_EQ(o.kind, Outcome::Faulted);
  EXPECT_EQ(o.message, "cannot open program: " + dir.file("none.vx"));
  Builder b;
  b.op(INIT, 7, 1).op(CALL, 1).op(HALT, 0).op(DATA, 0).name(IPROC, 1, "nope");
  Inferior unknown;
  EXPECT_EQ(unknown.load(written(dir, b), {"p.vx"}).message, "unsupported interface: nope");
}

int open_files() {
  int n = 0;
  if (DIR* d = ::opendir("/proc/self/fd")) {
    while (::readdir(d)) ++n;
    ::closedir(d);
  }
  return n;
}

// A program stopped, or left behind, does not keep its files open.
TEST(Engine, FilesThatTheProgramLeftOpenCloseWithIt) {
  vek::test::TempDir dir;
  vek::test::write_file(dir.file("data"), "x");
  Builder b;
  b.op(INIT, 7, 1).op(CALL, 1).op(HALT, 0).op(DATA, 0);
  b.name(IPROC, 1, "vek_open").op(CMAP, 2, 1).op(DLAB, 2).str(STR, dir.file("data"));
  b.op(CLAB, 1).op(HDR).op(HINT, 0).op(LDGV, 2).op(NUM, 0).op(NUM, 0).op(ICALL, 1).op(CLEAN, 3).op(POP);
  b.op(NUM, 7).op(POP).op(END);
  const int before = open_files();
  {
    Inferior inf;
    inf.load(written(dir, b), {"p.vx"});
    std::vector<uint8_t> stops(0x10000, 0);
    stops[23] = 1;
    Outcome o = inf.resume(stops.data(), [](const Registers&) { return true; });
    ASSERT_EQ(o.kind, Outcome::Stopped);
    EXPECT_GE(static_cast<int16_t>(inf.registers().rr), 3);  // the handle
    EXPECT_EQ(open_files(), before + 1);
  }
  EXPECT_EQ(open_files(), before);
}

}  // namespace
}  // namespace vek::debugger
