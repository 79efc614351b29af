// The listing of a module as the compiler writes it.
#include <gtest/gtest.h>

#include "tests/harness/harness.h"

namespace {

TEST(DumpModule, ListingBeginsWithTheStartUpCode) {
  vek::test::TempDir dir;
  vek::test::RunOptions options;
  // With an empty directory and VEKDIR unset, the caller's surroundings do not reach the compiler.
  options.cwd = dir.path();
  options.unset.push_back("VEKDIR");
  auto module =
      vek::test::run({vek::test::tool("vktrn")}, "VAR x; f(a) RETURN a+1; DO x := f(2); END", options);
  ASSERT_EQ(module.status, 0) << module.err;
  auto r = vek::test::run({vek::test::tool("vkdump"), "-u"}, module.out);
  EXPECT_EQ(r.status, 0) << r.err;
  const std::string start =
      "    0  INIT        7       1\r\n"
      "    5  CALL        1\r\n"
      "    8  HALT        0\r\n"
      "   11  DATA        0\r\n";
  // Only the beginning is compared, so later code may change; a shorter listing fails too, as
  // substr returns what there is.
  EXPECT_EQ(r.out.substr(0, start.size()), start);
}

}  // namespace
