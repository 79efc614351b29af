// The examples' makefile builds the DOS programs as well: vkmake runs
// vktrn, vkld and vkcgexe as VKmkfile says, and every .exe it leaves does
// under DOSBox what the examples' expectations say, seen as the native
// runtime shows them; so does every .exe made with the improved code
// (VKCGEXE_IMPROVE=1 for vkcgexe).
#include <gtest/gtest.h>

#include <filesystem>

#include "tests/diff/differences.h"
#include "tests/harness/harness.h"
#include "runtime/core/test/native/native.h"
#include "tests/e2e/programs.h"

namespace vek::diff {
namespace {

namespace fs = std::filesystem;
using test::escaped;

// `improve` is VKCGEXE_IMPROVE for vkcgexe.
void make_and_run(const char* improve) {
  const std::string examples = VEK_SOURCE_DIR "/examples";
  test::TempDir dir;
  for (const auto& e : fs::directory_iterator(examples)) {
    const std::string name = e.path().filename().string();
    if (name == "VKmkfile" || e.path().extension() == ".vek") fs::copy_file(e.path(), dir.file(name));
  }
  test::RunOptions o;
  o.cwd = dir.path();
  o.env["VEKDIR"] = test::tree();
  o.env["PATH"] = fs::path(test::tool("vkmake")).parent_path().string() + ":/usr/bin:/bin";
  o.env["VKCGEXE_IMPROVE"] = improve;
  auto made = test::run({test::tool("vkmake"), "-q", "exe"}, "", o);
  ASSERT_EQ(made.status, 0) << made.out << made.err;

  const auto cases = e2e::discover(examples, VEK_SOURCE_DIR "/tests/e2e/examples");
  ASSERT_FALSE(cases.empty());
  std::vector<dosbox::Program> batch;
  for (const e2e::Case& c : cases) {
    auto image = test::read_file(dir.file(c.program + ".exe"));
    ASSERT_TRUE(image) << c.program << ".exe not made";
    native::Spawn how;
    how.tail = native::tail_of(c.args);
    how.input = c.input;
    batch.push_back(native::spawned(*image, how));
  }
  auto ran = dosbox::run_batch(batch, {.timeout_seconds = 30});
  ASSERT_TRUE(ran.ok()) << ran.failure;
  for (size_t i = 0; i < cases.size(); ++i) {
    SCOPED_TRACE(cases[i].name);
    native::Run r = native::outcome(ran.results[i]);
    ASSERT_TRUE(r.finished);
    ASSERT_TRUE(r.problem.empty()) << r.problem;
    std::string out = cases[i].out, err = cases[i].err, note;
    const std::string name = "example_" + cases[i].name;  // as the differential suite names it
    EXPECT_TRUE(native_view(name, Stream::out, out, note)) << note;
    EXPECT_TRUE(native_view(name, Stream::err, err, note)) << note;
    EXPECT_EQ(escaped(r.out), escaped(out));
    EXPECT_EQ(escaped(r.err), escaped(err));
    EXPECT_EQ(r.status, cases[i].status);
  }
}

TEST(VkmakeExe, TheExamplesMakefileBuildsProgramsThatRunUnderDos) {
  if (dosbox::skip_requested()) GTEST_SKIP() << "VEK_NO_DOSBOX=1";
  make_and_run("0");
}

TEST(VkmakeExe, TheExamplesRunUnderDosWithTheImprovedCode) {
  if (dosbox::skip_requested()) GTEST_SKIP() << "VEK_NO_DOSBOX=1";
  make_and_run("1");
}

}  // namespace
}  // namespace vek::diff
