// vk exe and vk dos under DOSBox: output, exit code, arguments and standard
// input reach the program, and none of vk's files stay behind.
#include <gtest/gtest.h>

#include "driver/test/workspace.h"
#include "tests/dosbox/dosbox.h"

namespace vek::driver {
namespace {

class VkDos : public ::testing::Test {
 protected:
  void SetUp() override {
    if (dosbox::skip_requested()) GTEST_SKIP() << "VEK_NO_DOSBOX=1";
    // vk looks for DOSBox along PATH only.
    std::string dir = dosbox::executable();
    ASSERT_FALSE(dir.empty()) << "DOSBox not found";
    on_path_.env = {{"PATH", dir.substr(0, dir.rfind('/')) + ":/usr/bin:/bin"}};
    w_.copy_examples();
  }
  test::RunResult vk(const std::vector<std::string>& args, const std::string& input = {}) {
    return w_.vk(args, input, on_path_);
  }
  Workspace w_;
  test::RunOptions on_path_;
};

TEST_F(VkDos, HelloUnderDos) {
  ASSERT_EQ(vk({"exe", "hello.vek"}).status, 0);
  auto before = w_.listing();
  auto r = vk({"dos", "hello.exe"});
  EXPECT_EQ(r.out, "hello, world\n");
  EXPECT_EQ(r.err, "");
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(w_.listing(), before);
  auto kept = Workspace::names(w_.file(".vk"));
  EXPECT_EQ(
      std::count_if(kept.begin(), kept.end(), [](const std::string& n) { return n.starts_with("dos-"); }), 0)
      << testing::PrintToString(kept);
}

TEST_F(VkDos, TheImprovedCodeRunsAlike) {
  ASSERT_EQ(vk({"exe", "-O", "rpn.vek"}).status, 0);
  auto r = vk({"dos", "rpn.exe"}, "3 4 + 2 *\n10 3 /\n");
  EXPECT_EQ(r.out, "14\n3\n") << r.err;
  EXPECT_EQ(r.status, 0);
}

TEST_F(VkDos, ExitCodeArgumentsAndInput) {
  w_.write("halt3.vek", "MODULE halt3();\nDO HALT 3; END\n");
  auto r = vk({"dos", "halt3.vek"});
  EXPECT_EQ(r.status, 3) << r.err;
  EXPECT_EQ(r.out, "");

  r = vk({"dos", "rpn.vek"}, "3 4 + 2 *\n");
  EXPECT_EQ(r.out, "14\n") << r.err;
  EXPECT_EQ(r.status, 0);

  r = vk({"dos", "sieve.vek", "30"});
  EXPECT_EQ(r.out, *test::read_file(std::string(VEK_SOURCE_DIR) + "/tests/e2e/examples/sieve@30.out"));
  EXPECT_EQ(r.status, 0);
  // Made once, then only run.
  EXPECT_EQ(w_.vk({"-v", "exe", "sieve.vek"}).err, "");

  r = vk({"dos", "sieve.exe", "x"});
  EXPECT_EQ(r.status, 1);  // the limit is refused; its message went to the DOS screen
  EXPECT_EQ(r.out, "");
}

TEST_F(VkDos, TheProgramsOwnFilesStay) {
  w_.write("mkfile.vek",
           "MODULE mkfile(vek);\nOBJECT core[vek];\nDO VAR fd;\n"
           "  fd := core.open(\"OUT.TXT\", 1);\n  core.write(fd, \"made\", 4);\n  core.close(fd);\nEND\n");
  auto r = vk({"dos", "mkfile.vek"});
  ASSERT_EQ(r.status, 0) << r.err;
  auto names = w_.listing();
  auto made = std::find_if(names.begin(), names.end(), [](const std::string& n) { return n == "OUT.TXT"; });
  ASSERT_NE(made, names.end()) << testing::PrintToString(names);
  EXPECT_EQ(test::read_file(w_.file(*made)), "made");
}

// A division by zero raises the processor's divide error, which DOSBox
// answers by hanging; vk gives up after VK_DOS_TIMEOUT seconds.
TEST_F(VkDos, AHangingProgramIsStopped) {
  w_.write("div.vek", "MODULE div();\nVAR a, b;\nDO a := 0; b := 1 / a; END\n");
  ASSERT_EQ(vk({"exe", "div.vek"}).status, 0);
  on_path_.env["VK_DOS_TIMEOUT"] = "2";
  auto r = vk({"dos", "div.exe"});
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(
      r.err,
      "vk: div.exe did not end within 2 s under DOSBox (a division by zero hangs it; VK_DOS_TIMEOUT sets the "
      "limit)\n");
}

}  // namespace
}  // namespace vek::driver
