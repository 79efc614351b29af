// Details of the error report that the broader tables do not pin down.
#include <gtest/gtest.h>

#include "codegen/test/support.h"

namespace vek::codegen::test {
namespace {

// What an error in pass 2 leaves on standard output: the header, the stub
// and the code translated up to the failing instruction.
TEST(ErrorOutput, Pass2KeepsWhatItWrote) {
  struct Case {
    const char* name;
    std::string program;
    std::string code;  // hexadecimal, behind the stub
    std::string err;
  } cases[] = {
      {"a jump to a label never defined",
       Builder().op(INIT, kVersion, 0).op(NUM, 1).op(POP).op(JUMP, 99).bytes(), "B8 01 00",
       message(2, 12, "undefined label")},
      {"a data word whose label never comes",
       Builder().op(INIT, kVersion, 0).op(DATA, 7).op(DREF, 99).op(HALT, 0).bytes(),
       "B8 00 00 B4 4C CD 21 5A 5A 5A 5A 5A 5A 5A 5A 5A 07 00", message(2, 14, "undefined label")},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TempDir dir;
    auto r = vkcgexe(dir, c.program);
    EXPECT_EQ(r.err, c.err);
    EXPECT_EQ(r.status, 1);
    ASSERT_GE(r.out.size(), 48u);
    EXPECT_EQ(r.out.substr(0, 2), "MZ");
    EXPECT_EQ(hex(r.out.substr(32, 2)), "8C C8");
    EXPECT_EQ(hex(r.out.substr(48)), c.code);
  }
}

// An IPROC name that is empty is still a detail: the line keeps its ": ".
TEST(ErrorOutput, EmptyDetailKeepsItsSeparator) {
  TempDir dir;
  auto r = vkcgexe(dir, Builder().op(INIT, kVersion, 0).name(IPROC, 1, "").bytes());
  EXPECT_EQ(r.err, message(2, 10, "unresolved interface procedure: "));
  EXPECT_EQ(r.status, 1);
}

}  // namespace
}  // namespace vek::codegen::test
