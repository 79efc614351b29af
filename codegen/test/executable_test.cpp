// The executable around the code: MZ header and start-up stub for given
// sizes, the "Z" fill, the data with its BSS and forward references
// completed, the size report, and the command line.
#include <gtest/gtest.h>

#include "codegen/test/support.h"

namespace vek::codegen::test {
namespace {

std::vector<uint16_t> header_words(const std::string& exe) {
  std::vector<uint16_t> w;
  for (size_t i = 0; i < 32; i += 2) w.push_back(word_at(exe, i));
  return w;
}

// 4928 bytes of code (text 0x1350, a multiple of 16) and 306 bytes of data.
TEST(Executable, HeaderAndStubForGivenSizes) {
  Builder p;
  p.op(INIT, kVersion, 0);
  for (int i = 0; i < 153; ++i) p.op(DATA, static_cast<uint16_t>(i));
  for (int i = 0; i < 2464; ++i) p.op(SELF).op(POP);  // 89 D8 each
  TempDir dir;
  auto r = vkcgexe(dir, p.bytes(), {"-v"});
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.err, "text=4944 data=306 bss=0\r\n");
  ASSERT_EQ(r.out.size(), 5282u);
  EXPECT_EQ(header_words(r.out), (std::vector<uint16_t>{0x5A4D, 162, 11, 0, 2, 0, 0xFFFF, 0x137, 0xFFFD, 0, 0,
                                                        0, 28, 0, 0xFFFF, 0xFFFF}));
  EXPECT_EQ(hex(r.out.substr(32, 16)), "8C C8 05 35 01 8E D0 BC FE FF 8E D8 8C C2 8E C0");
  // No fill: the text ends with the last instruction.
  EXPECT_EQ(hex(r.out.substr(32 + 4944 - 2, 2)), "89 D8");
  EXPECT_EQ(hex(r.out.substr(32 + 4944, 4)), "00 00 01 00");
  EXPECT_EQ(hex(r.out.substr(5282 - 2)), "98 00");
}

TEST(Executable, PageCountAndFill) {
  struct Size {
    int selfs;      // two code bytes each
    uint16_t last;  // bytes in the last page
    uint16_t pages;
  } sizes[] = {{0, 48, 1}, {1, 64, 1}, {8, 64, 1}, {232, 0, 1}, {233, 16, 2}};
  for (const Size& s : sizes) {
    SCOPED_TRACE(s.selfs);
    Builder p;
    p.op(INIT, kVersion, 0);
    for (int i = 0; i < s.selfs; ++i) p.op(SELF).op(POP);
    TempDir dir;
    auto r = vkcgexe(dir, p.bytes());
    ASSERT_EQ(r.status, 0) << r.err;
    auto w = header_words(r.out);
    EXPECT_EQ(w[1], s.last);
    EXPECT_EQ(w[2], s.pages);
    uint32_t text = (w[7] - 2u) * 16u;
    EXPECT_EQ(r.out.size(), 32 + text);
    EXPECT_EQ(r.out.substr(48 + 2 * s.selfs), std::string(text - 16 - 2 * s.selfs, 'Z'));
  }
}

TEST(Executable, DataWithBssAndForwardReferences) {
  Builder p;
  p.op(INIT, kVersion, 0).op(DATA, 0);
  p.op(DLAB, 5).str(STR, "abc");                // at 2: three bytes and a NUL
  p.op(DLAB, 6).op(VEC, 0);                     // BSS 0, two bytes
  p.op(DLAB, 7).op(VEC, 3);                     // BSS 2, six bytes
  p.op(DLAB, 8).op(DREF, 6).op(DREF, 7);        // BSS references: D + 0, D + 2
  p.op(DREF, 5);                                // 2
  p.op(CREF, 30).op(DREF, 9);                   // defined further on
  p.op(DLAB, 9).op(DLAB, 10).op(DATA, 0x4242);  // 9 and 10 both at 16
  p.str(STR, "abcd");                           // four bytes and two NULs; defines label 0
  p.op(LDGV, 7).op(POP).op(LDGV, 10).op(POP).op(CLAB, 30).op(HALT, 0);
  TempDir dir;
  auto r = vkcgexe(dir, p.bytes(), {"-v"});
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.err, "text=32 data=24 bss=8\r\n");
  Exe exe{r.out};
  EXPECT_EQ(hex(exe.data()), "00 00 61 62 63 00 18 00 1A 00 02 00 16 00 10 00 42 42 61 62 63 64 00 00");
  EXPECT_EQ(hex(exe.code()), with_fill("B8 1A 00 B8 10 00 B8 00 00 B4 4C CD 21"));
}

// DOS does not clear the memory behind the image: at the linker's start-up
// label the program clears its BSS (D = 2, six bytes) before the module
// bodies run. Programs without that label are translated as they stand.
TEST(Executable, LinkedProgramClearsItsBss) {
  Builder p;
  p.op(INIT, kVersion, 0).op(JUMP, 0).op(DATA, 0).op(DLAB, 5).op(VEC, 3);
  p.op(CLAB, 0).op(HALT, 0);
  TempDir dir;
  auto r = vkcgexe(dir, p.bytes(), {"-v"});
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.err, "text=48 data=2 bss=6\r\n");
  EXPECT_EQ(hex(Exe{r.out}.code()),
            with_fill("E9 00 00 BF 02 00 B9 06 00 31 C0 FC F3 AA B8 00 00 B4 4C CD 21"));
}

TEST(Executable, CommandLine) {
  std::string p = Builder().op(INIT, kVersion, 0).op(HALT, 0).bytes();
  TempDir dir;
  std::string missing = dir.file("missing");
  struct Case {
    std::vector<std::string> args;
    std::string tmp;
    std::string err;
  } cases[] = {
      {{"-v"}, dir.path(), "text=32 data=0 bss=0\r\n"},
      {{"-T" + missing}, dir.path(), message(1, 0, "cannot create temporary file")},
      {{"-T", missing}, dir.path(), message(1, 0, "cannot create temporary file")},
      {{"-T" + dir.path()}, missing, ""},
      {{"-T", dir.path()}, missing, ""},
      // A one-character directory counts as absent: TMP decides.
      {{"-T", "."}, missing, message(1, 0, "cannot create temporary file")},
      {{"-T"}, missing, message(1, 0, "cannot create temporary file")},
      // Only the first argument is looked at.
      {{"x", "-v"}, dir.path(), ""},
      {{"-v", "-T", missing}, dir.path(), "text=32 data=0 bss=0\r\n"},
      {{"-T", dir.path(), "-v"}, missing, ""},
      // An empty TMP is the current directory.
      {{}, "", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::PrintToString(c.args) + " TMP=" + c.tmp);
    auto r = vkcgexe(dir, p, c.args, {{"TMP", c.tmp}});
    EXPECT_EQ(r.err, c.err);
    EXPECT_EQ(r.status, c.err.starts_with("VKCGEXE") ? 1 : 0);
    EXPECT_FALSE(vek::test::exists(dir.file("vkcgexe.tmp")));
  }
}

TEST(Executable, StaleTemporaryFileIsReplaced) {
  TempDir dir;
  vek::test::write_file(dir.file("vkcgexe.tmp"), "left by a killed run");
  vek::test::write_file(dir.file("vkcgdata.tmp"), "left by a killed run");
  auto r = vkcgexe(dir, Builder().op(INIT, kVersion, 0).op(DATA, 1).op(HALT, 0).bytes());
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(hex(Exe{r.out}.data()), "01 00");
  EXPECT_FALSE(vek::test::exists(dir.file("vkcgexe.tmp")));
  EXPECT_FALSE(vek::test::exists(dir.file("vkcgdata.tmp")));
}

}  // namespace
}  // namespace vek::codegen::test
