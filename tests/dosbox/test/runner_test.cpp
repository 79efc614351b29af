// The DOSBox runner with small COM programs of its own: outputs, exit codes,
// standard input, many programs in one start, and a program that hangs.
#include <gtest/gtest.h>

#include "tests/dosbox/dosbox.h"
#include "tests/harness/harness.h"

namespace vek::dosbox {
namespace {

// Feeds the source to vs86 on standard input and takes the COM image from its standard output. A
// missing source gives an empty string, and a failed EXPECT does not stop the test, so callers
// that need an image must check for one.
std::string assemble(const char* name) {
  auto source = test::read_file(std::string(VEK_TEST_SOURCE_DIR) + "/" + name);
  if (!source) return {};
  auto r = test::run({test::tool("vs86")}, *source);
  EXPECT_EQ(r.status, 0) << name << ": " << r.err;
  return r.out;
}

class Runner : public ::testing::Test {
 protected:
  // GTEST_SKIP in SetUp keeps the test body from running, so the tests need no check of their own.
  void SetUp() override {
    if (skip_requested()) GTEST_SKIP() << "VEK_NO_DOSBOX=1";
  }
};

TEST_F(Runner, OutputsAndExitCodesOfManyPrograms) {
  std::string echo = assemble("echo.s"), cat = assemble("cat.s");
  ASSERT_FALSE(echo.empty());
  ASSERT_FALSE(cat.empty());
  // The tail keeps the blank before the arguments: its length is the code.
  std::string long_args(120, 'x');
  auto batch = run_batch({{echo, "", "", "COM"},
                          {echo, "a", "", "COM"},
                          {echo, "hello dos", "", "COM"},
                          {cat, "", "line one\r\nline two\r\n", "COM"},
                          {echo, long_args, "", "COM"}});
  ASSERT_TRUE(batch.ok()) << batch.failure;
  ASSERT_EQ(batch.results.size(), 5u);
  // For echo the status equals the length of the output: 120 x's and the blank give 121, and no
  // arguments give 0 because batch_file then adds no blank.
  struct Expect {
    std::string out;
    int status;
  } expect[] = {
      {"", 0}, {" a", 2}, {" hello dos", 10}, {"line one\r\nline two\r\n", 7}, {" " + long_args, 121}};
  for (size_t i = 0; i < std::size(expect); ++i) {
    SCOPED_TRACE(i);
    EXPECT_TRUE(batch.results[i].finished);
    EXPECT_EQ(batch.results[i].out, expect[i].out);
    EXPECT_EQ(batch.results[i].status, expect[i].status);
  }
}

TEST_F(Runner, HangingProgramIsKilledAndReported) {
  std::string echo = assemble("echo.s"), hang = assemble("hang.s");
  // The hanging program keeps the batch file from reaching the third one, so two of three count as
  // unfinished although only one hangs.
  auto batch = run_batch({{echo, "x", "", "COM"}, {hang, "", "", "COM"}, {echo, "y", "", "COM"}},
                         {.timeout_seconds = 5});
  EXPECT_NE(batch.failure.find("timed out after 5 s with 2 of 3 programs unfinished: P2 P3"),
            std::string::npos)
      << batch.failure;
  // An ASSERT, because the indexing below needs three results.
  ASSERT_EQ(batch.results.size(), 3u);
  EXPECT_TRUE(batch.results[0].finished);
  EXPECT_EQ(batch.results[0].out, " x");
  EXPECT_FALSE(batch.results[1].finished);
  EXPECT_FALSE(batch.results[2].finished);
}

TEST_F(Runner, MissingDosboxIsAFailureNotASkip) {
  ::setenv("VEK_DOSBOX", "/nonexistent/dosbox", 1);
  // The bad VEK_DOSBOX stops the search before PATH, so this holds on machines with DOSBox too.
  // The empty image does no harm, as run_batch returns before writing files.
  auto batch = run_batch({{"", "", "", "COM"}});
  ::unsetenv("VEK_DOSBOX");
  EXPECT_FALSE(batch.ok());
  EXPECT_NE(batch.failure.find("DOSBox not found"), std::string::npos);
}

}  // namespace
}  // namespace vek::dosbox
