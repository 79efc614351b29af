// Every end-to-end program, compiled against the installation tree, linked
// and run under vkx: its standard output, standard error and exit code.
#include <gtest/gtest.h>

#include <algorithm>

#include "tests/harness/harness.h"
#include "tests/e2e/programs.h"

namespace vek::e2e {

void PrintTo(const Case& c, std::ostream* os) { *os << c.source; }

namespace {

using test::escaped;
using test::TempDir;
using test::tree;

// A program built as `improve` says runs under vkx with the expected
// results.
void expect_runs(const Case& c, unsigned improve) {
  TempDir dir;
  Built b = build(c, dir.path(), tree(), improve);
  ASSERT_TRUE(b.ok) << b.log;

  std::vector<std::string> argv = {tree() + "/bin/vkx", c.program + ".vx"};
  argv.insert(argv.end(), c.args.begin(), c.args.end());
  test::RunOptions options;
  options.cwd = dir.path();
  options.env["VEKDIR"] = tree();
  options.timeout_seconds = 20;
  auto r = test::run(argv, c.input, options);
  ASSERT_FALSE(r.timed_out);
  EXPECT_EQ(escaped(r.out), escaped(c.out));
  EXPECT_EQ(escaped(r.err), escaped(c.err));
  EXPECT_EQ(r.status, c.status);
}

class Program : public testing::TestWithParam<Case> {};

TEST_P(Program, Runs) { expect_runs(GetParam(), kAsCompiled); }

// The optimizer and the dead procedure filter keep what a program does:
// on its modules, on the linked program, and both.
TEST_P(Program, RunsTheSameImproved) {
  for (unsigned improve : {unsigned{kOptimizeModules}, kFilterProgram | kOptimizeProgram,
                           kOptimizeModules | kFilterProgram | kOptimizeProgram}) {
    SCOPED_TRACE("improvements " + std::to_string(improve));
    expect_runs(GetParam(), improve);
  }
}

// A program uses only part of the class modules it links (if only of the
// core's interface procedures): the filter leaves out the rest.
TEST_P(Program, FilterDropsWhatIsNeverCalled) {
  const Case& c = GetParam();
  TempDir plain, filtered;
  Built a = build(c, plain.path(), tree()), b = build(c, filtered.path(), tree(), kFilterProgram);
  ASSERT_TRUE(a.ok && b.ok) << a.log << b.log;
  EXPECT_LT(test::read_file(b.program)->size(), test::read_file(a.program)->size());
}

std::string name_of(const testing::TestParamInfo<Case>& info) {
  std::string name = info.param.name;
  std::replace(name.begin(), name.end(), '@', '_');
  return name;
}

INSTANTIATE_TEST_SUITE_P(Programs, Program,
                         testing::ValuesIn(discover(VEK_TEST_SOURCE_DIR "/programs",
                                                    VEK_TEST_SOURCE_DIR "/programs")),
                         name_of);
INSTANTIATE_TEST_SUITE_P(Examples, Program,
                         testing::ValuesIn(discover(VEK_SOURCE_DIR "/examples",
                                                    VEK_TEST_SOURCE_DIR "/examples")),
                         name_of);

}  // namespace
}  // namespace vek::e2e
