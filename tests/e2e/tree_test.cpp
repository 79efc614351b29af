// The installation tree: what build/vek holds, and that cmake --install
// puts the same files into a prefix.
#include <gtest/gtest.h>

#include <filesystem>
#include <set>
#include <sstream>

#include "tests/harness/harness.h"

namespace vek::e2e {
namespace {

namespace fs = std::filesystem;
using test::read_file;
using test::tree;

std::vector<std::string> words(const char* text) {
  std::istringstream in(text);
  std::vector<std::string> out;
  for (std::string w; in >> w;) out.push_back(w);
  return out;
}
std::vector<std::string> classes() { return words(VEK_TREE_CLASSES); }
std::vector<std::string> tools() { return words(VEK_TREE_TOOLS); }

// Relative path -> bytes of every file below root.
std::map<std::string, std::string> files(const std::string& root) {
  std::map<std::string, std::string> out;
  for (const auto& e : fs::recursive_directory_iterator(root))
    if (e.is_regular_file())
      out[fs::relative(e.path(), root).string()] = read_file(e.path().string()).value_or("");
  return out;
}

TEST(Tree, HoldsEveryClassAndTool) {
  const auto all = classes();
  ASSERT_FALSE(all.empty());
  for (const std::string& c : all) {
    SCOPED_TRACE(c);
    EXPECT_TRUE(test::exists(tree() + "/lib/" + c + ".o"));
    EXPECT_TRUE(read_file(tree() + "/classes/" + c + ".cls").value_or("").find("MODULE " + c + "(") !=
                std::string::npos);
    // The class directory holds the one class, from its entry to the
    // marker of the module that defines it.
    auto listing = test::run({tree() + "/bin/vkcm", "-l", tree() + "/classes/" + c + ".dir"});
    ASSERT_EQ(listing.status, 0) << listing.err;
    EXPECT_NE(listing.out.find(" " + c + "\tPUBLC|CLSS\r\n"), std::string::npos) << listing.out;
    EXPECT_EQ(listing.out.substr(listing.out.rfind(" *")), " *" + c + "*\t\r\n");
    EXPECT_EQ(listing.out.find("CLSS"), listing.out.rfind("CLSS"));
  }
  ASSERT_FALSE(tools().empty());
  for (const std::string& t : tools()) {
    auto built = read_file(std::string(VEK_BIN_DIR) + "/" + t);
    ASSERT_TRUE(built) << t;
    EXPECT_TRUE(read_file(tree() + "/bin/" + t) == built) << t;
  }
}

TEST(Tree, IndexNamesTheModulesEachClassNeeds) {
  auto index = read_file(tree() + "/classes/CLASSNDX").value_or("");
  std::istringstream in(index);
  std::vector<std::string> names;
  std::set<std::string> lines;
  for (std::string line; std::getline(in, line);) {
    names.push_back(line.substr(0, line.find(':')));
    lines.insert(line);
  }
  EXPECT_EQ(names, classes());
  for (const char* line : {"vek:", "string:vek", "ctype:", "mem:vek", "iostream:vek,string", "xmem:"})
    EXPECT_TRUE(lines.count(line)) << line << " in\n" << index;
}

TEST(Tree, InstallsTheSameTree) {
  test::TempDir prefix;
  auto r = test::run({VEK_CMAKE, "--install", VEK_BUILD_DIR, "--prefix", prefix.path()});
  ASSERT_EQ(r.status, 0) << r.out << r.err;
  std::set<std::string> expected = {"classes/CLASSNDX"}, got;
  for (const std::string& c : classes())
    expected.insert({"classes/" + c + ".dir", "classes/" + c + ".cls", "lib/" + c + ".o"});
  for (const std::string& t : tools()) expected.insert("bin/" + t);
  // Every installed file is the tree's, and nothing of the class library
  // or the tools is missing (native libraries may come besides).
  for (const auto& [path, bytes] : files(prefix.path())) {
    got.insert(path);
    EXPECT_TRUE(read_file(tree() + "/" + path) == bytes) << path;
  }
  for (const std::string& path : expected) EXPECT_TRUE(got.count(path)) << path;
}

}  // namespace
}  // namespace vek::e2e
