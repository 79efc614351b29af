// Programs that use the system and ttyctl classes of the installation
// tree, compiled, linked and run under vkx.
#include <sys/stat.h>

#include <gtest/gtest.h>

#include <climits>
#include <cstring>
#include <ctime>
#include <algorithm>
#include <set>
#include <sstream>

#include "runtime/system/test/file_times.h"
#include "tests/harness/harness.h"
#include "vm/test/pane.h"
#include "tests/e2e/programs.h"

namespace vkx_test {
namespace {

using vek::test::read_file;
using vek::test::TempDir;
using vek::test::write_file;

// Compiles programs/NAME.vek against the tree in dir (with the report
// class of the end-to-end programs) into dir/NAME.vx.
std::string build(const std::string& name, const TempDir& dir) {
  // The source comes from this suite's own programs and the modules from the end-to-end ones. A
  // failed build is recorded with its log and returns an empty name, so callers must assert on it
  // before running anything.
  vek::e2e::Case c;
  c.name = c.program = name;
  c.source = VKX_PROGRAMS "/" + name + ".vek";
  c.module_dir = VEK_E2E_PROGRAMS;
  c.link = vek::e2e::link_line(read_file(c.source).value_or(""));
  vek::e2e::Built b = vek::e2e::build(c, dir.path(), vek::test::tree());
  EXPECT_TRUE(b.ok) << b.log;
  return b.ok ? b.program : "";
}

TEST(SystemClass, ProgramRunsAgainstADirectoryTree) {
  TempDir dir;
  std::string vx = build("system_class", dir);
  ASSERT_FALSE(vx.empty());
  mkdir(dir.file("tree").c_str(), 0755);
  mkdir(dir.file("tree/sub").c_str(), 0755);
  write_file(dir.file("tree/a"), "");
  write_file(dir.file("tree/LONGNAME.DAT"), "");
  // Larger than 65535, so that both size words of the status record are used: 70000 = 1 * 65536 +
  // 4464.
  write_file(dir.file("big"), std::string(70000, 'x'));
  write_file(dir.file("ro"), "abc");
  chmod(dir.file("ro").c_str(), 0444);
  // Set last, because creating the files inside tree would change its modification time again.
  for (const char* f : {"big", "ro", "tree"})
    vek::system_test::set_mtime(dir.file(f), 2023, 7, 14, 13, 45, 37);
  char real[PATH_MAX];
  // The program prints its working directory with links resolved, which may differ from the path
  // TempDir gives.
  ASSERT_NE(realpath(dir.path().c_str(), real), nullptr);
  // The link count and size of a directory depend on the file system, so the expected values are
  // taken from the host.
  struct stat tree;
  ASSERT_EQ(::stat(dir.file("tree").c_str(), &tree), 0);

  vek::test::RunOptions o;
  o.cwd = dir.path();
  o.timeout_seconds = 20;
  // The clock is read on both sides of the run, and the time the program prints must lie between
  // the two.
  std::time_t before = std::time(nullptr);
  auto r = vek::test::run({vek::test::tool("vkx"), "system_class.vx", ARGS_PROBE}, {}, o);
  std::time_t after = std::time(nullptr);
  EXPECT_EQ(r.err, "SYSTEM.FORK: not implemented\nSYSTEM.RDCHK: not implemented\n");
  // The status comes from rdchk, which ends the run; its message is therefore the last on standard
  // error.
  EXPECT_EQ(r.status, 255);

  // Names come in the file system's order: they are compared as sets, and
  // the time is checked against the clock.
  std::istringstream out(r.out);
  std::string line, rest, time;
  std::multiset<std::string> names;
  while (std::getline(out, line)) {
    if (line.rfind("name ", 0) == 0)
      names.insert(line.substr(5));
    else if (line.rfind("time ", 0) == 0)
      time = line;
    else
      rest += line + "\n";
  }
  // Each name is followed by its length. Two listings are merged here, and the second has
  // LONGNAME.DAT cut to four bytes; a multiset is needed because most entries occur in both.
  EXPECT_EQ(names, (std::multiset<std::string>{". 1", ".. 2", "a 1", "LONGNAME.DAT 12", "sub 3", ". 1",
                                               ".. 2", "a 1", "LONG 4", "sub 3"}));
  // The nine added to the length of the real path are the characters of /tree/sub. With all 64
  // slots taken, the 65th opendir fails, and closing one lets the next opendir give 7.
  EXPECT_EQ(rest,
            "init 0\n"
            "opendir 0\n"
            "after the end -1 -1\n"
            "missing -1\n"
            "64th 63 65th -1\n"
            "closedir 0 opendir 7\n"
            "init 0 opendir 0\n"
            "getdir 64: -1\n"
            "chdir 0\n"
            "getdir 65: " +
                std::to_string(std::strlen(real) + 9) + " " + real +
                "/tree/sub\n"
                "chdir 0 -1\n"
                "mkdir 0 -1 rmdir 0 -1\n"
                "stat tree 0 mode 15 links " +
                std::to_string(tree.st_nlink) + " size " + std::to_string(tree.st_size & 0xFFFF) + " " +
                std::to_string(tree.st_size >> 16) +
                " time 20 23 7 14 13 45 37 0\n"
                "stat big 0 mode 7 links 1 size 4464 1 time 20 23 7 14 13 45 37 0\n"
                "stat ro 0 mode 5 links 1 size 3 0 time 20 23 7 14 13 45 37 0\n"
                "stat none -1 mode 99 links 1 size 3 0\n"  // the rest as the last stat left it
                "spawn mode 0: -1\n"
                "spawn: 7\n"
                "exit code: 5\n"
                "no program: -1\n"
                "back 0\n"
                "fork -1 kill -1 pipe -1 wait -1 fini 0\n");
  // Bars mark where each argument ends: the blank in x y does not split it, and the star arrives
  // unexpanded.
  EXPECT_EQ(read_file(dir.file("args")), ARGS_PROBE "|x y|*|");
  EXPECT_EQ(read_file(dir.file("log")), "redirected\n");
  int t[8];
  ASSERT_EQ(std::sscanf(time.c_str(), "time %d %d %d %d %d %d %d %d", &t[0], &t[1], &t[2], &t[3], &t[4],
                        &t[5], &t[6], &t[7]),
            8)
      << r.out;
  uint8_t bytes[7];
  // The first seven fields go to time_of as bytes; the eighth, the closing 0 of the record, is
  // checked separately below.
  std::copy(t, t + 7, bytes);
  std::time_t read = vek::system_test::time_of(bytes, true);
  EXPECT_GE(read, before);
  EXPECT_LE(read, after);
  EXPECT_EQ(t[7], 0);
}

TEST(TtyCtlClass, KeysAndTheirCodesOnTheScreen) {
  TempDir dir;
  std::string vx = build("ttyctl_class", dir);
  ASSERT_FALSE(vx.empty());
  Pane pane(read_file(vx).value_or(""));
  auto& s = *pane.session;
  // No key is sent before the program has drawn its first text.
  ASSERT_TRUE(s.wait_for("keys")) << s.log();
  const char* keys[] = {"Up", "F1", "Escape", "a", "q"};
  const char* shown[] = {"key 328", "key 315", "key 27", "key 97", "key 113"};
  // Each code must show before the next key goes out, so a failure points at the key that caused
  // it.
  for (size_t i = 0; i < std::size(keys); ++i) {
    s.keys({keys[i]});
    ASSERT_TRUE(s.wait_for(shown[i])) << vek::test::joined(s.rows());
  }
  ASSERT_TRUE(s.wait_for("done"));
  // All 25 rows are compared, so those not assigned below must be empty. The line for Up, key 328,
  // was seen in the loop but is not on the final screen.
  std::vector<std::string> expected(25);
  expected[0] = "┌───┐ keys" + std::string(60, ' ') + "80x25";
  expected[2] = "key 315";
  expected[3] = "key 27";
  expected[4] = "key 97";
  expected[5] = "key 113";
  expected[6] = "!";  // where the last move put the cursor
  expected[12] = "done";
  EXPECT_EQ(vek::test::joined(s.rows()), vek::test::joined(expected));
  // Sent only after the screen has been compared, since the check that follows expects the run to
  // be over, with status 0.
  s.keys({"x"});
  EXPECT_EQ(pane.ended(), std::make_pair(0, true));
}

}  // namespace
}  // namespace vkx_test
