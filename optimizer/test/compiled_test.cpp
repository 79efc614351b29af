// VEK programs compiled by vktrn run alike with and without vkopt.
#include <gtest/gtest.h>

#include <string>

#include "optimizer/test/equivalence.h"

namespace vek::optimizer::test {
namespace {

// Runs compiled programs end to end: program builds the path of a source file, and the test passes
// the sources in order, since a later one may use classes of an earlier one.
std::string program(const char* name) { return std::string(VEK_TEST_SOURCE_DIR) + "/programs/" + name; }

TEST(Compiled, ProgramRunsAlikeWithAndWithoutTheOptimizer) {
  auto r = expect_compiled_alike({program("vek.vek"), program("tally.vek"), program("rewrites.vek")});
  EXPECT_EQ(r.err, "");
  EXPECT_EQ(r.status, 0);
  // The exact text matters too, because two runs can agree and both be wrong.
  EXPECT_EQ(r.out,
            "14 -1 2 \n"
            "7 7 7 7 7 -7 7 -7 -7 0 0 0 0 7 93 93 -1 -1 \n"
            "-3 -3 -3 -3 -3 3 -3 3 3 0 0 0 0 -3 -7 -7 0 0 \n"
            "1 1 1 1 1 -1 1 -1 -1 0 0 0 0 1 9 9 0 0 \n"
            "3 4 7 12 61 62 63 64 18 \n"
            "65 6 \n");
}

}  // namespace
}  // namespace vek::optimizer::test
