// The profile: counts summed by procedure and line, sorted, and written.
#include "debugger/profile.h"

#include <gtest/gtest.h>

#include <vector>

#include "debugger/test/linked.h"

namespace vek::debugger {
namespace {

TEST(Profile, CountsByProcedureAndLine) {
  SourceInfo one = scan_source("one.vek", test::kModuleOne);
  SourceInfo two = scan_source("two.vek", test::kModuleTwo);
  std::string error;
  // The sources are passed in the order of the program's modules: one for module 0, two for module
  // 1.
  Symbols sym(*read_program(test::two_modules(), &error), {&one, &two});
  std::vector<uint64_t> counts(0x10000, 0);
  // f called twice: its HDR, the first line's LINE and STACK, the second's
  // LINE, LDL, POP, STACK and END.
  for (uint16_t a : {3, 4, 7, 10, 13, 16, 17, 20}) counts[a] = 2;
  counts[13] = 20;  // as if line 4 had looped
  // Body of one once (line 6 from its HDR on); bump once; the start-up.
  for (uint16_t a : {21, 22, 25, 28, 31, 34, 35}) counts[a] = 1;
  for (uint16_t a : {36, 37, 40, 43, 44}) counts[a] = 1;
  // Address 0 is the JUMP ahead of module one and counts as start-up too. The second CALL at 54
  // and the body of two at 45 keep a count of zero, which is why four procedures are expected
  // below and not five.
  for (uint16_t a : {0, 47, 50, 53}) counts[a] = 1;

  Profile p = make_profile(sym, counts.data());
  // The sum is 50, the number the shares are taken of: 34 of 50 gives the 68.00% of f.
  EXPECT_EQ(p.total, 34u + 7 + 5 + 4);
  ASSERT_EQ(p.procedures.size(), 4u);
  EXPECT_EQ(p.procedures[0].name, "f");
  EXPECT_EQ(p.procedures[0].instructions, 34u);
  // The count at the entry, address 3, and not the 20 of the busiest instruction.
  EXPECT_EQ(p.procedures[0].calls, 2u);
  EXPECT_EQ(p.procedures[0].where, "one.vek:3");
  EXPECT_EQ(p.procedures[1].name, "*one*");
  EXPECT_EQ(p.procedures[2].name, "counter.bump");
  EXPECT_EQ(p.procedures[3].name, "(start-up)");
  EXPECT_EQ(p.procedures[3].instructions, 4u);
  // Start-up code is entered by no call; the text below leaves its calls column blank instead of
  // writing 0.
  EXPECT_EQ(p.procedures[3].calls, 0u);
  // The start-up has no line, so the lines hold 28 + 7 + 6 + 5 = 46 of the 50 instructions and
  // their shares end at 92%.
  ASSERT_EQ(p.lines.size(), 4u);
  EXPECT_EQ(p.lines[0].where, "one.vek:4");
  EXPECT_EQ(p.lines[0].instructions, 28u);
  // The source row is indented by two spaces; the profile drops them.
  EXPECT_EQ(p.lines[0].text, "t := a;");
  EXPECT_EQ(p.lines[1].where, "one.vek:6");  // 7, before line 3's 6
  EXPECT_EQ(p.lines[2].where, "one.vek:3");
  EXPECT_EQ(p.lines[2].instructions, 6u);  // with the HDR before the line
  EXPECT_EQ(p.lines[3].where, "two.vek:2");

  EXPECT_EQ(profile_text(p, "x.vx"),
            "Profile of x.vx: 50 instructions executed\n"
            "\n"
            "Procedures, by instructions executed:\n"
            "instructions    share     calls  procedure\n"
            "          34   68.00%         2  f (one.vek:3)\n"
            "           7   14.00%         1  *one* (one.vek:6)\n"
            "           5   10.00%         1  counter.bump (two.vek:2)\n"
            "           4    8.00%            (start-up)\n"
            "\n"
            "Lines, by instructions executed:\n"
            "instructions    share  line\n"
            "          28   56.00%  one.vek:4  t := a;\n"
            "           7   14.00%  one.vek:6  DO\n"
            "           6   12.00%  one.vek:3  f(a) DO VAR t;\n"
            "           5   10.00%  two.vek:2  PUBLIC CLASS counter()\n");
  // The summary names the head of both sorted lists, the procedure and the line with the highest
  // counts.
  EXPECT_EQ(
      profile_summary(p, "vkdb.prof"),
      "vkdb: 50 instructions; most in f (68.00%), at one.vek:4 (56.00%); the profile is in vkdb.prof\n");
}

TEST(Profile, AProgramWithoutLinesOrNames) {
  std::string error;
  Symbols sym(*read_program(test::two_modules(false), &error), {});
  std::vector<uint64_t> counts(0x10000, 0);
  // Address 3 lies in f and 40 in bump, so two procedures have counts though neither a symbol nor
  // a source names them.
  counts[3] = 3;
  counts[40] = 2;
  Profile p = make_profile(sym, counts.data());
  ASSERT_EQ(p.procedures.size(), 2u);
  // What follows the question marks is left open here; just the prefix of an unnamed procedure is
  // checked.
  EXPECT_EQ(p.procedures[0].name.substr(0, 3), "?? ");
  EXPECT_TRUE(p.lines.empty());
  EXPECT_NE(profile_text(p, "x.vx").find("(the program has no line information: compile it with #debug)"),
            std::string::npos);
}

}  // namespace
}  // namespace vek::debugger
