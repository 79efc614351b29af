/*
 * Builds documents and expected outputs from lists of lines, runs the tool through the harness and
 * compares what it printed. The table-driven check goes through vksdfmt, so each case also meets
 * the conditions set for any run: no timeout, no end by a signal and no work file left behind.
 */
#include "sdfmt/test/sdfmt.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>

namespace vek::sdfmt::test {

namespace {

std::string joined(std::initializer_list<std::string_view> ls, std::string_view end) {
  std::string s;
  for (std::string_view l : ls) s.append(l).append(end);
  return s;
}

}  // namespace

std::string lines(std::initializer_list<std::string_view> ls) { return joined(ls, "\r\n"); }
std::string doc(std::initializer_list<std::string_view> ls) { return joined(ls, "\n"); }
std::string message(std::string_view text) { return "VKSDFMT: " + std::string(text) + "\r\n"; }

vek::test::RunResult vksdfmt(std::vector<std::string> args, std::string_view input, const std::string& dir) {
  // Declared at function level so that the directory still exists when the work file is looked for
  // after the run.
  vek::test::TempDir fresh;
  args.insert(args.begin(), vek::test::tool("vksdfmt"));
  vek::test::RunOptions options;
  options.cwd = dir.empty() ? fresh.path() : dir;
  auto r = vek::test::run(args, input, options);
  EXPECT_FALSE(r.timed_out);
  EXPECT_FALSE(r.signaled);
  // However the run ended, no work file is left.
  EXPECT_FALSE(
      std::filesystem::is_regular_file(std::filesystem::symlink_status(options.cwd + "/vksdfmt.tmp")));
  return r;
}

void check(const Case& c) {
  auto r = vksdfmt(c.args, c.input);
  EXPECT_EQ(r.out, c.out) << c.what << "\n" << vek::test::escaped(r.out);
  EXPECT_EQ(r.err, "") << c.what;
  EXPECT_EQ(r.status, 0) << c.what;
}

std::vector<std::string> entries(const std::string& dir) {
  std::vector<std::string> names;
  for (const auto& e : std::filesystem::directory_iterator(dir)) names.push_back(e.path().filename());
  // A directory iterator promises no order; sorting lets tests compare with a fixed list.
  std::sort(names.begin(), names.end());
  return names;
}

}  // namespace vek::sdfmt::test
