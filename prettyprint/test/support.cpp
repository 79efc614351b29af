/*
 * Runs vkprint through the test harness and compares its output, messages and exit status with
 * what a case expects. The checks are EXPECT ones, so a mismatch is recorded and the remaining
 * cases still run. The other helpers build expected message lines and load VEK sources for the
 * tests to feed in.
 */
#include "prettyprint/test/support.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>

namespace vkprint_test {

vek::test::RunResult print(std::vector<std::string> args, std::string_view input,
                           const vek::test::RunOptions& options) {
  args.insert(args.begin(), vek::test::tool("vkprint"));
  auto r = vek::test::run(args, input, options);
  EXPECT_FALSE(r.timed_out);
  EXPECT_FALSE(r.signaled);
  return r;
}

void check(const Case& c, const vek::test::RunOptions& options) {
  auto r = print(c.args, c.input, options);
  EXPECT_EQ(r.out, c.out) << c.what << "\n" << vek::test::escaped(r.out);
  EXPECT_EQ(r.err, c.err) << c.what;
  EXPECT_EQ(r.status, c.status) << c.what;
}

std::string error(int line, const std::string& text) {
  return "VKPRINT: " + std::to_string(line) + ": " + text + "\r\n";
}

std::string fixture(std::string_view name) {
  auto text = vek::test::read_file(std::string(VEK_TEST_SOURCE_DIR) + "/fixtures/" + std::string(name));
  EXPECT_TRUE(text) << name;
  return text.value_or("");
}

std::vector<std::string> project_sources() {
  namespace fs = std::filesystem;
  std::vector<std::string> files;
  for (const char* dir : {"runtime", "examples"}) {
    const fs::path root = fs::path(VEK_SOURCE_DIR) / dir;
    // A missing directory adds no files instead of making the iterator throw.
    if (!fs::is_directory(root)) continue;
    for (const auto& e : fs::recursive_directory_iterator(root))
      if (e.is_regular_file() && e.path().extension() == ".vek") files.push_back(e.path().string());
  }
  // Directory iteration has no fixed order; sorting makes runs repeatable.
  std::sort(files.begin(), files.end());
  return files;
}

}  // namespace vkprint_test
