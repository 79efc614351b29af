/*
 * Gives a test a scratch directory and runs the tools in it. Names passed to write, replace and
 * stamps resolve through file(), and vk runs with path() as its working directory, so they act on
 * the same files. link_and_run works in a subdirectory instead, piping the joined modules through
 * vkld and running the result under vkx.
 */
#include "driver/test/workspace.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <algorithm>
#include <filesystem>

namespace vek::driver {

namespace fs = std::filesystem;

void Workspace::copy_examples() {
  // copy_file without options throws when the target exists, so this cannot run twice in one
  // workspace.
  for (const auto& e : fs::directory_iterator(std::string(VEK_SOURCE_DIR) + "/examples"))
    if (e.path().extension() == ".vek") fs::copy_file(e.path(), file(e.path().filename().string()));
}

void Workspace::write(const std::string& name, const std::string& text) const {
  test::write_file(file(name), text);
}

void Workspace::replace(const std::string& name, const std::string& from, const std::string& to) const {
  std::string text = test::read_file(file(name)).value_or("");
  size_t at = text.find(from);
  // ASSERT_NE returns from this method only: the file stays unwritten and the calling test goes
  // on.
  ASSERT_NE(at, std::string::npos) << name << " holds no " << from;
  write(name, text.replace(at, from.size(), to));
}

std::vector<std::string> Workspace::names(const std::string& dir) {
  std::vector<std::string> names;
  for (const auto& e : fs::directory_iterator(dir)) names.push_back(e.path().filename().string());
  // directory_iterator gives no fixed order.
  std::sort(names.begin(), names.end());
  return names;
}

std::vector<std::pair<long, long>> Workspace::stamps(const std::vector<std::string>& names) const {
  std::vector<std::pair<long, long>> out;
  for (const auto& n : names) {
    struct stat st {};
    EXPECT_EQ(::stat(file(n).c_str(), &st), 0) << n;
    // Whole nanoseconds: 2 s and 5 ns give 2000000005. After a failed stat the zeroed st still
    // adds a pair, keeping out parallel to names.
    out.emplace_back(static_cast<long>(st.st_ino), st.st_mtim.tv_sec * 1000000000L + st.st_mtim.tv_nsec);
  }
  return out;
}

test::RunResult Workspace::vk(const std::vector<std::string>& args, const std::string& input,
                              test::RunOptions options) const {
  std::vector<std::string> argv{test::tool("vk")};
  argv.insert(argv.end(), args.begin(), args.end());
  // Overrides any cwd the caller set.
  options.cwd = path();
  options.unset.push_back("VEKDIR");
  return test::run(argv, input, options);
}

std::string link_and_run(const Workspace& w, const std::vector<std::string>& modules,
                         const std::string& last) {
  std::string input;
  // Modules are read by the path given, not looked up in the workspace.
  for (const auto& m : modules) input += test::read_file(m).value_or("");
  input += last;
  const std::string dir = w.file("manual");  // vkld's LIBDIR goes here
  fs::create_directory(dir);
  test::RunOptions o;
  o.cwd = dir;
  auto linked = test::run({test::tool("vkld")}, input, o);
  EXPECT_EQ(linked.status, 0) << linked.err;
  test::write_file(dir + "/p.vx", linked.out);
  return test::run({test::tool("vkx"), dir + "/p.vx"}, {}, o).out;
}

}  // namespace vek::driver
