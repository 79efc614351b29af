// examples/VKmkfile: vkmake builds every example in a copy of examples/,
// the programs do what the end-to-end expectations say, and a changed
// source rebuilds its program alone.
#include <gtest/gtest.h>

#include <sys/time.h>

#include <filesystem>

#include "make/test/support.h"

using namespace vek::make::test;
namespace t = vek::test;
namespace fs = std::filesystem;

namespace {

// Both paths lie in the source tree and are only read; what the tests build goes into the copy in
// the workspace.
const std::string kExamples = std::string(VEK_SOURCE_DIR) + "/examples";
const std::string kExpectations = std::string(VEK_SOURCE_DIR) + "/tests/e2e/examples";
const char* const kPrograms[] = {"hello", "wc", "sieve", "rpn"};

// PATH starts with the directory that holds the vkmake under test, so the bare vktrn and vkld in
// the actions are looked up there before /usr/bin. VEKDIR is for the shell, which expands it in
// the link command.
t::RunOptions toolchain() {
  return env({{"VEKDIR", t::tree()},
              {"PATH", fs::path(t::tool("vkmake")).parent_path().string() + ":/usr/bin:/bin"}});
}

// Copies only the makefile and the .vek sources, so anything already built in examples/ stays
// behind. CleanRemovesWhatWasBuilt applies the same test to names; the two must change together.
void copy_examples(const Workspace& w) {
  for (const auto& e : fs::directory_iterator(kExamples)) {
    auto name = e.path().filename().string();
    if (name == "VKmkfile" || e.path().extension() == ".vek") fs::copy_file(e.path(), w.file(name));
  }
}

// A final line feed adds no empty line, but inner empty lines are kept: "a\n\nb\n" gives "a", ""
// and "b", and empty text gives no lines.
std::vector<std::string> split_lines(const std::string& text) {
  std::vector<std::string> out;
  for (size_t p = 0; p < text.size();) {
    size_t end = text.find('\n', p);
    out.push_back(text.substr(p, end - p));
    p = end == std::string::npos ? text.size() : end + 1;
  }
  return out;
}

t::RunResult vkx(const Workspace& w, std::vector<std::string> argv, const std::string& input) {
  argv.insert(argv.begin(), t::tool("vkx"));
  t::RunOptions o;
  o.cwd = w.path();
  return t::run(argv, input, o);
}

// A failed ASSERT leaves only this helper; the test that called it goes on.
void set_time(const std::string& path, time_t when) {
  struct timeval times[2] = {{when, 0}, {when, 0}};
  ASSERT_EQ(utimes(path.c_str(), times), 0) << path;
}

class Examples : public ::testing::Test {
 protected:
  // gtest makes a new fixture for each test, so each starts from its own full build. A fatal
  // failure here keeps the test body from running.
  void SetUp() override {
    copy_examples(w_);
    auto r = vkmake(w_, {"-q"}, toolchain());
    ASSERT_EQ(r.status, 0) << r.out << r.err;
    ASSERT_EQ(r.err, "");
  }
  Workspace w_;
};

TEST_F(Examples, BuildsEveryProgramAndTheyRun) {
  for (const char* p : kPrograms) EXPECT_TRUE(t::exists(w_.file(std::string(p) + ".vx"))) << p;
  int cases = 0;
  for (const auto& e : fs::directory_iterator(kExpectations)) {
    if (e.path().extension() != ".out") continue;
    std::string stem = e.path().stem().string(), base = kExpectations + "/" + stem;
    // Several cases can share a program: a stem such as wc@2 runs wc.vx. Without an @, find gives
    // npos and substr keeps the whole stem.
    std::string program = stem.substr(0, stem.find('@'));
    std::vector<std::string> argv{w_.file(program + ".vx")};
    for (const auto& a : split_lines(t::read_file(base + ".args").value_or(""))) argv.push_back(a);
    auto r = vkx(w_, argv, t::read_file(base + ".in").value_or(""));
    EXPECT_EQ(r.out, *t::read_file(base + ".out")) << stem;
    EXPECT_EQ(r.err, t::read_file(base + ".err").value_or("")) << stem;
    EXPECT_EQ(r.status, std::stoi(t::read_file(base + ".status").value_or("0"))) << stem;
    ++cases;
  }
  // Without this, a directory with no .out files would pass.
  EXPECT_GT(cases, 0);
}

TEST_F(Examples, AChangedSourceRebuildsItsProgramOnly) {
  EXPECT_EQ(vkmake(w_, {}, toolchain()).out, "");
  // The programs become one hour old and the sources two, then calc.vek one minute: it is now
  // newer than rpn.vx, and only the commands for rpn may be echoed.
  time_t now = time(nullptr);
  for (const char* p : kPrograms) set_time(w_.file(std::string(p) + ".vx"), now - 3600);
  for (const char* s : {"hello", "wc", "sieve", "rpn", "calc"})
    set_time(w_.file(std::string(s) + ".vek"), now - 7200);
  set_time(w_.file("calc.vek"), now - 60);
  auto r = vkmake(w_, {}, toolchain());
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.out,
            lines({"\tvktrn <calc.vek >calc.o", "\tvktrn <rpn.vek >rpn.o",
                   "\t(cat $VEKDIR/lib/vek.o $VEKDIR/lib/string.o $VEKDIR/lib/iostream.o calc.o rpn.o | "
                   "vkld > rpn.vx && cp LIBDIR rpn.lib)"}));
  // The rebuilt program must also work: (3 + 4) * 2 is 14.
  EXPECT_EQ(vkx(w_, {w_.file("rpn.vx")}, "3 4 + 2 *\n").out, "14\n");
}

TEST_F(Examples, DosPrograms) {
  auto r = vkmake(w_, {"-q", "exe"}, toolchain());
  ASSERT_EQ(r.status, 0) << r.out << r.err;
  for (const char* p : kPrograms) {
    auto exe = t::read_file(w_.file(std::string(p) + ".exe"));
    ASSERT_TRUE(exe) << p;
    EXPECT_EQ(exe->substr(0, 2), "MZ") << p;
  }
}

TEST_F(Examples, CleanRemovesWhatWasBuilt) {
  auto r = vkmake(w_, {"-q", "clean"}, toolchain());
  EXPECT_EQ(r.status, 0) << r.err;
  for (const auto& e : fs::directory_iterator(w_.path())) {
    auto name = e.path().filename().string();
    EXPECT_TRUE(name == "VKmkfile" || e.path().extension() == ".vek") << name;
  }
}

}  // namespace
