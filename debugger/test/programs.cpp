/*
 * Prepares the test programs and runs the debugger or the plain interpreter on them. The first
 * call of `programs` copies the program directory into a temporary one and builds there the
 * sources that have a link line; later calls return the same path. `vkdb` and `vkx` take that path
 * as working directory, so a test may start with either and name the files without a directory.
 */
#include "debugger/test/programs.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <sstream>

#include "tests/e2e/programs.h"

namespace vek::debugger::test {

namespace fs = std::filesystem;

const std::string& programs() {
  static std::unique_ptr<vek::test::TempDir> dir;
  // The pointer is set before anything is built, so after a failed build later calls return the
  // directory as it is instead of building again.
  if (dir) return dir->path();
  dir = std::make_unique<vek::test::TempDir>();
  const std::string from = std::string(VEK_TEST_SOURCE_DIR) + "/programs";
  for (const auto& e : fs::directory_iterator(from))
    fs::copy_file(e.path(), dir->path() + "/" + e.path().filename().string());
  for (const auto& e : fs::directory_iterator(from)) {
    if (e.path().extension() != ".vek") continue;
    e2e::Case c;
    c.program = e.path().stem().string();
    c.source = e.path().string();
    c.module_dir = from;
    c.link = e2e::link_line(*vek::test::read_file(c.source));
    if (c.link.empty()) continue;  // a module the programs link
    e2e::Built b = e2e::build(c, dir->path(), vek::test::tree());
    // An ASSERT cannot stand in a function that returns a value; with EXPECT the loop also goes on
    // to the remaining programs.
    EXPECT_TRUE(b.ok) << b.log;
  }
  return dir->path();
}

vek::test::RunResult vkdb(const std::vector<std::string>& args, const std::string& input) {
  std::vector<std::string> argv{vek::test::tool("vkdb")};
  argv.insert(argv.end(), args.begin(), args.end());
  vek::test::RunOptions o;
  o.cwd = programs();
  o.env["VEKDIR"] = vek::test::tree();
  return vek::test::run(argv, input, o);
}

vek::test::RunResult vkx(const std::vector<std::string>& args, const std::string& input) {
  std::vector<std::string> argv{vek::test::tool("vkx")};
  argv.insert(argv.end(), args.begin(), args.end());
  vek::test::RunOptions o;
  o.cwd = programs();
  return vek::test::run(argv, input, o);
}

// Splits at white space and knows no quotes, so an argument that contains a space cannot be
// written this way.
std::vector<std::string> words(const std::string& line) {
  std::istringstream in(line);
  std::vector<std::string> out;
  for (std::string w; in >> w;) out.push_back(w);
  return out;
}

}  // namespace vek::debugger::test
