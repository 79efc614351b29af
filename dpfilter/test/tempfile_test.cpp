// Where vkdpf puts its temporary file, and how it keeps it safe in a
// directory that others may share.
#include <gtest/gtest.h>
#include <poll.h>

#include <chrono>
#include <filesystem>
#include <thread>

#include "dpfilter/test/programs.h"

using namespace vek::vcode;
using namespace vek::dpfilter::test;
using vek::test::RunOptions;
using vek::test::RunResult;
using vek::test::TempDir;

namespace {

// Only body 1 is called from the tail, so procedure 2 is unreachable and must vanish. As kFiltered
// therefore differs from kProgram, a run that merely copied its input would not pass.
const std::string kProgram = head() + proc(1, "") + proc(2, "") + tail({1});
const std::string kFiltered = head() + proc(1, "") + tail({1});
const std::string kCannotCreate = "VKDPF(1): 0: could not create tmp file\r\n";

// Makes no check that vkdpf.tmp is gone, unlike filter(), because some tests here leave an entry
// at that path on purpose.
RunResult vkdpf(const std::string& dir, std::vector<std::string> args = {}) {
  RunOptions o;
  o.env["TMP"] = dir;
  args.insert(args.begin(), vek::test::tool("vkdpf"));
  return vek::test::run(args, kProgram, o);
}

// Each case runs three times, with a directory in the way of vkdpf.tmp in
// one of the three candidates: the current directory, the -T directory
// "aa" and the TMP directory "b". Only the run whose blocked directory is
// the one used fails.
TEST(TempFile, DirectoryFromOptionThenTmpThenCurrent) {
  // The enumerators index dirs[] below, so both must keep the order root, "aa", "b".
  enum Where { Current, Option, Tmp };
  struct Case {
    std::vector<std::string> args;
    bool tmp_set;
    Where used;
  } cases[] = {
      {{}, false, Current},
      {{}, true, Tmp},
      {{"-Taa"}, true, Option},
      {{"-T", "aa"}, true, Option},
      {{"-T", "aa"}, false, Option},
      {{"-T", "."}, true, Tmp},
      {{"-T", "."}, false, Current},
      {{"-T", ""}, true, Tmp},
      {{"-T"}, true, Tmp},
      {{"-T"}, false, Current},
      {{"-Taa", "b"}, false, Option},
      {{"-X", "aa"}, true, Tmp},
      {{"aa", "-Taa"}, false, Current},
  };
  // Thirteen cases by three blocked directories give 39 runs, each in a fresh root.
  for (const Case& c : cases) {
    for (Where blocked : {Current, Option, Tmp}) {
      TempDir root;
      std::filesystem::create_directory(root.file("aa"));
      std::filesystem::create_directory(root.file("b"));
      const std::string dirs[] = {root.path(), root.file("aa"), root.file("b")};
      // A directory can be neither opened for writing nor unlinked as a file, so it blocks even a
      // run as root, which permission bits would not.
      std::filesystem::create_directory(dirs[blocked] + "/vkdpf.tmp");
      RunOptions o;
      o.cwd = root.path();
      if (c.tmp_set) {
        // A relative TMP is resolved from o.cwd, so this names the "b" under root.
        o.env["TMP"] = "b";
      } else {
        // A TMP inherited from the tester's environment would otherwise decide the case.
        o.unset.push_back("TMP");
      }
      std::vector<std::string> args{vek::test::tool("vkdpf")};
      args.insert(args.end(), c.args.begin(), c.args.end());
      RunResult r = vek::test::run(args, kProgram, o);
      std::string what = ::testing::PrintToString(c.args) + " blocked " + std::to_string(blocked);
      if (blocked == c.used) {
        EXPECT_EQ(r.status, 1) << what;
        EXPECT_EQ(r.err, kCannotCreate) << what;
      } else {
        EXPECT_EQ(r.status, 0) << what;
        EXPECT_EQ(r.out, kFiltered) << what;
        for (const std::string& d : dirs) {
          // The blocked directory still holds the entry made above, so it is left out of the
          // check.
          if (d != dirs[blocked]) {
            EXPECT_FALSE(present(d + "/vkdpf.tmp")) << what;
          }
        }
      }
    }
  }
}

TEST(TempFile, RefusesASymbolicLink) {
  TempDir dir;
  vek::test::write_file(dir.file("precious"), "keep me");
  // One link has a target and the other dangles. Opening through the first would overwrite
  // "precious", through the second it would create "nowhere"; both are checked after the loop.
  for (const char* target : {"precious", "nowhere"}) {
    // Removes the link of the previous pass, not its target; on the first pass there is nothing to
    // remove and no error.
    std::filesystem::remove(dir.file("vkdpf.tmp"));
    std::filesystem::create_symlink(target, dir.file("vkdpf.tmp"));
    RunResult r = vkdpf(dir.path());
    EXPECT_EQ(r.status, 1) << target;
    EXPECT_EQ(r.out, "");
    EXPECT_EQ(r.err, kCannotCreate);
    EXPECT_TRUE(std::filesystem::is_symlink(dir.file("vkdpf.tmp"))) << target;
  }
  EXPECT_EQ(vek::test::read_file(dir.file("precious")), "keep me");
  EXPECT_FALSE(present(dir.file("nowhere")));
}

TEST(TempFile, ReplacesAStaleFileOfTheUsersOwn) {
  TempDir dir;
  // Much longer than the program, so that old bytes left in a reused file could show in the
  // output.
  vek::test::write_file(dir.file("vkdpf.tmp"), std::string(5000, 'x'));
  // Mode 0404 has no write bit for the owner. An ordinary user could not open the file for
  // writing, so success means it was replaced.
  std::filesystem::permissions(dir.file("vkdpf.tmp"),
                               std::filesystem::perms::owner_read | std::filesystem::perms::others_read);
  RunResult r = vkdpf(dir.path());
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(r.err, "");
  EXPECT_EQ(r.out, kFiltered);
  EXPECT_FALSE(present(dir.file("vkdpf.tmp")));
}

TEST(TempFile, LeavesAnotherUsersFileAlone) {
  if (geteuid() != 0) GTEST_SKIP() << "needs root to give a file to another user";
  TempDir dir;
  vek::test::write_file(dir.file("vkdpf.tmp"), "theirs");
  // The id only has to differ from 0, the effective user at this point.
  ASSERT_EQ(chown(dir.file("vkdpf.tmp").c_str(), 65534, 65534), 0);
  RunResult r = vkdpf(dir.path());
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(r.err, kCannotCreate);
  EXPECT_EQ(vek::test::read_file(dir.file("vkdpf.tmp")), "theirs");
}

// While vkdpf waits for its input, the file exists for the user alone; a
// signal that ends the run still removes it.
TEST(TempFile, PrivateWhileInUseAndRemovedWhenKilled) {
  TempDir dir;
  // Nothing is written to the pipe and its write end stays open, so vkdpf blocks on its input with
  // the temporary file in place.
  int in[2];
  ASSERT_EQ(pipe(in), 0);
  int null = open("/dev/null", O_WRONLY);
  pid_t pid = start(in[0], null, null, dir.path());
  close(in[0]);
  close(null);
  std::string path = dir.file("vkdpf.tmp");
  // On a timeout the loop just ends, and the lstat below reports the missing file.
  auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
  while (!present(path) && std::chrono::steady_clock::now() < deadline)
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  struct stat st;
  ASSERT_EQ(lstat(path.c_str(), &st), 0);
  EXPECT_TRUE(S_ISREG(st.st_mode));
  EXPECT_EQ(st.st_mode & 07777, 0600u);
  kill(pid, SIGTERM);
  int status = wait_for(pid);
  // Closed only after the wait: an earlier close would give vkdpf end of input and let it finish
  // before the signal.
  close(in[1]);
  // The process must die of SIGTERM itself; cleaning up and then exiting with a status would not
  // pass.
  EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGTERM);
  EXPECT_FALSE(present(path));
}

}  // namespace
