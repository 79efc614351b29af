// The differential suite: every end-to-end VEK program of the tests (the
// class library's programs, the examples, the compiler's run programs) runs
// under vkx and, translated by vkcgexe, under DOSBox, all of them in one
// DOSBox start. Both runs must give the same standard output, standard
// error and exit code, but for the differences that the two worlds have by
// design, which differences.cpp states program by program. The suite runs
// as compiled and through vkopt and vkdpf, each translated with the default
// code and with the improved code (VKCGEXE_IMPROVE=1), which must also be
// smaller than the default.
#include <gtest/gtest.h>

#include <stdlib.h>

#include <algorithm>

#include "tests/diff/differences.h"
#include "tests/harness/harness.h"
#include "runtime/core/test/native/native.h"
#include "tests/e2e/programs.h"

namespace vek::diff {
namespace {

using test::escaped;

struct Subject {
  e2e::Case c;
  std::string log;  // why it could not be built
  test::RunResult vkx;
  native::Exe exe;
  size_t default_size = 0;  // of the default code, when exe is improved
  native::Run native;
};

enum class Code { Default, Improved };

// vkcgexe's improved code, for as long as it lives.
class Improving {
 public:
  Improving() { ::setenv("VKCGEXE_IMPROVE", "1", 1); }
  ~Improving() { ::unsetenv("VKCGEXE_IMPROVE"); }
  Improving(const Improving&) = delete;
  Improving& operator=(const Improving&) = delete;
};

// The compiler's run programs: compiled in order in one directory with
// their own small core class, the last one is the program.
e2e::Case compiler_program(const std::string& name, std::vector<std::string> link, std::string dir) {
  e2e::Case c;
  c.name = "compiler_" + name;
  c.program = name;
  c.module_dir = dir;
  c.source = dir + "/" + name + ".vek";
  c.link = std::move(link);
  return c;
}

std::vector<e2e::Case> all_cases() {
  std::vector<e2e::Case> cases =
      e2e::discover(VEK_SOURCE_DIR "/tests/e2e/programs", VEK_SOURCE_DIR "/tests/e2e/programs");
  for (e2e::Case& c : e2e::discover(VEK_SOURCE_DIR "/examples", VEK_SOURCE_DIR "/tests/e2e/examples")) {
    c.name = "example_" + c.name;
    cases.push_back(std::move(c));
  }
  const std::string compiler = VEK_SOURCE_DIR "/compiler/test/fixtures";
  cases.push_back(compiler_program("numbers", {"vek"}, compiler));
  cases.push_back(compiler_program("main", {"vek", "counter"}, compiler));
  cases.push_back(compiler_program("rewrites", {"vek", "tally"}, VEK_SOURCE_DIR "/optimizer/test/programs"));
  return cases;
}

const VkxOnly* vkx_only_entry(const std::string& name) {
  for (const VkxOnly& v : vkx_only())
    if (name == v.program) return &v;
  return nullptr;
}

// Builds the program, improved as asked, runs it under vkx and translates it.
void prepare(Subject& s, unsigned improve, Code code) {
  test::TempDir dir;
  e2e::Built b = e2e::build(s.c, dir.path(), test::tree(), improve);
  if (!b.ok) {
    s.log = b.log;
    return;
  }
  std::vector<std::string> argv = {test::tree() + "/bin/vkx", s.c.program + ".vx"};
  argv.insert(argv.end(), s.c.args.begin(), s.c.args.end());
  test::RunOptions options;
  options.cwd = dir.path();
  options.env["VEKDIR"] = test::tree();
  options.timeout_seconds = 20;
  s.vkx = test::run(argv, s.c.input, options);
  s.exe = native::translate(b.program, dir.path());
  if (code == Code::Improved && s.exe.ok) {
    s.default_size = s.exe.image.size();
    Improving improving;
    s.exe = native::translate(b.program, dir.path());
  }
}

void compare(const Subject& s) {
  ASSERT_TRUE(s.log.empty()) << s.log;
  ASSERT_FALSE(s.vkx.timed_out);
  if (const VkxOnly* only = vkx_only_entry(s.c.name)) {
    EXPECT_FALSE(s.exe.ok) << only->why;
    EXPECT_NE(s.exe.log.find(only->message), std::string::npos) << s.exe.log;
    return;
  }
  ASSERT_TRUE(s.exe.ok) << s.exe.log;
  if (s.default_size) {
    EXPECT_LT(s.exe.image.size(), s.default_size);
  }
  ASSERT_TRUE(s.native.finished);
  ASSERT_TRUE(s.native.problem.empty()) << s.native.problem;
  std::string stated;
  for (const Difference& d : differences())
    if (s.c.name == d.program) stated += std::string("\n  stated: ") + d.why;
  SCOPED_TRACE(stated.empty() ? "no stated differences" : stated);
  std::string out = s.vkx.out, err = s.vkx.err, note;
  EXPECT_TRUE(native_view(s.c.name, Stream::out, out, note)) << note;
  EXPECT_TRUE(native_view(s.c.name, Stream::err, err, note)) << note;
  EXPECT_EQ(escaped(s.native.out), escaped(out));
  EXPECT_EQ(escaped(s.native.err), escaped(err));
  EXPECT_EQ(s.native.status, s.vkx.status);
}

// All programs natively in one DOSBox start, each compared with its vkx run.
void run_suite(unsigned improve, Code code) {
  std::vector<Subject> subjects;
  for (e2e::Case& c : all_cases()) {
    subjects.emplace_back();
    subjects.back().c = std::move(c);
    prepare(subjects.back(), improve, code);
  }
  std::vector<dosbox::Program> batch;
  std::vector<Subject*> order;
  for (Subject& s : subjects) {
    if (!s.exe.ok) continue;
    native::Spawn how;
    how.tail = native::tail_of(s.c.args);
    how.input = s.c.input;
    batch.push_back(native::spawned(s.exe.image, how));
    order.push_back(&s);
  }
  auto ran = dosbox::run_batch(batch, {.timeout_seconds = 30});
  ASSERT_TRUE(ran.ok()) << ran.failure;
  for (size_t i = 0; i < order.size(); ++i) order[i]->native = native::outcome(ran.results[i]);
  for (const Subject& s : subjects) {
    SCOPED_TRACE(s.c.name);
    compare(s);
  }
}

TEST(Differential, EveryProgramRunsAlikeUnderVkxAndDos) {
  if (dosbox::skip_requested()) GTEST_SKIP() << "VEK_NO_DOSBOX=1";
  run_suite(e2e::kAsCompiled, Code::Default);
}

// Optimized modules, filtered and optimized program: the code that vkcgexe
// sees is shaped differently, the behaviour must not be.
TEST(Differential, EveryOptimizedProgramRunsAlikeUnderVkxAndDos) {
  if (dosbox::skip_requested()) GTEST_SKIP() << "VEK_NO_DOSBOX=1";
  run_suite(e2e::kOptimizeModules | e2e::kFilterProgram | e2e::kOptimizeProgram, Code::Default);
}

// vkcgexe's improved code keeps values in memory and in registers where
// the default pushes them; the Vcode as compiled has the most shapes.
TEST(Differential, EveryProgramRunsAlikeWithTheImprovedCode) {
  if (dosbox::skip_requested()) GTEST_SKIP() << "VEK_NO_DOSBOX=1";
  run_suite(e2e::kAsCompiled, Code::Improved);
}

// What vk exe -O makes: optimized, filtered and improved.
TEST(Differential, EveryOptimizedProgramRunsAlikeWithTheImprovedCode) {
  if (dosbox::skip_requested()) GTEST_SKIP() << "VEK_NO_DOSBOX=1";
  run_suite(e2e::kOptimizeModules | e2e::kFilterProgram | e2e::kOptimizeProgram, Code::Improved);
}

// Every stated difference names a program of the suite.
TEST(Differential, StatedDifferencesNameProgramsOfTheSuite) {
  std::vector<std::string> names;
  for (const e2e::Case& c : all_cases()) names.push_back(c.name);
  auto known = [&](const char* n) { return std::find(names.begin(), names.end(), n) != names.end(); };
  for (const Difference& d : differences()) EXPECT_TRUE(known(d.program)) << d.program;
  for (const VkxOnly& v : vkx_only()) EXPECT_TRUE(known(v.program)) << v.program;
}

}  // namespace
}  // namespace vek::diff
