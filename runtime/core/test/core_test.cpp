/*
 * Checks the core file, byte and environment routines and the Replacement class against real
 * files. Each file test works in its own TempDir and mostly compares return values and the
 * contents read back afterwards. The seek tests depend on the order of their steps, since each
 * read moves the position the next relative seek starts from. The last test forks, because the
 * signal it raises must end a process.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>

#include <cstring>

#include "runtime/core/core.h"
#include "tests/harness/harness.h"
#include "runtime/core/replace.h"

using namespace vek;
using vek::test::read_file;
using vek::test::TempDir;
using vek::test::write_file;

namespace {

TEST(CoreFiles, OpenModes) {
  TempDir t;
  std::string f = t.file("a");
  EXPECT_EQ(core::open(f.c_str(), 0), -1);
  EXPECT_EQ(core::open(f.c_str(), 3), -1);  // append needs an existing file
  EXPECT_EQ(core::open(f.c_str(), 4), -1);
  EXPECT_FALSE(test::exists(f));
  write_file(f, "hello");
  int fd = core::open(f.c_str(), 3);
  ASSERT_GE(fd, 0);
  EXPECT_EQ(core::write(fd, "!", 1), 1);
  EXPECT_EQ(core::close(fd), 0);
  EXPECT_EQ(*read_file(f), "hello!");
  fd = core::open(f.c_str(), 1);  // truncates
  ASSERT_GE(fd, 0);
  EXPECT_EQ(core::close(fd), 0);
  EXPECT_EQ(*read_file(f), "");
  // The handle is already closed, so a second close has to report failure.
  EXPECT_EQ(core::close(fd), -1);

  // Mode 3 reads as well; a directory opens in no mode.
  write_file(f, "tail");
  fd = core::open(f.c_str(), 3);
  ASSERT_GE(fd, 0);
  char c = 0;
  // Mode 3 starts at the end, so nothing is left to read; going back 4 bytes from there reaches
  // the 't' of "tail".
  EXPECT_EQ(core::read(fd, &c, 1), 0);
  EXPECT_EQ(core::seek(fd, 4, 3), 0);
  EXPECT_EQ(core::read(fd, &c, 1), 1);
  EXPECT_EQ(c, 't');
  core::close(fd);
  for (int mode = 0; mode < 4; ++mode) EXPECT_EQ(core::open(t.path().c_str(), mode), -1) << mode;
}

TEST(CoreFiles, ZeroLengthWriteCutsTheFile) {
  TempDir t;
  std::string f = t.file("z");
  write_file(f, "0123456789");
  int fd = core::open(f.c_str(), 2);
  ASSERT_GE(fd, 0);
  EXPECT_EQ(core::seek(fd, 4, 0), 0);
  // The cut falls at the current position, 4, so "0123" remains. A pipe has no length to cut, yet
  // the same call must still return 0.
  EXPECT_EQ(core::write(fd, "", 0), 0);
  core::close(fd);
  EXPECT_EQ(*read_file(f), "0123");
  int fds[2];
  ASSERT_EQ(pipe(fds), 0);
  EXPECT_EQ(core::write(fds[1], "", 0), 0);
  core::close(fds[0]);
  core::close(fds[1]);
}

// write_all and read_file, the whole-text forms: an empty text cuts
// nothing, a file that cannot be read says why in errno.
TEST(CoreFiles, WholeTexts) {
  TempDir t;
  std::string f = t.file("w");
  write_file(f, "0123456789");
  int fd = core::open(f.c_str(), 2);
  ASSERT_GE(fd, 0);
  EXPECT_EQ(core::seek(fd, 4, 0), 0);
  EXPECT_TRUE(core::write_all(fd, ""));
  // The empty text before it neither cut nor moved anything, so "ab" overwrites bytes 4 and 5 and
  // the tail "6789" survives.
  EXPECT_TRUE(core::write_all(fd, "ab"));
  core::close(fd);
  EXPECT_EQ(core::read_file(f), "0123ab6789");
  EXPECT_FALSE(core::write_all(-1, "x"));
  errno = 0;
  EXPECT_EQ(core::read_file(t.file("none")), std::nullopt);
  EXPECT_EQ(errno, ENOENT);
  errno = 0;
  EXPECT_EQ(core::read_file(t.path()), std::nullopt);  // a directory
  EXPECT_EQ(errno, EISDIR);
}

TEST(CoreFiles, OffsetsBeyondSixteenBits) {
  TempDir t;
  std::string f = t.file("big");
  std::string bytes(70000, 'a');
  bytes.back() = 'z';
  write_file(f, bytes);
  int fd = core::open(f.c_str(), 0);
  char c = 0;
  EXPECT_EQ(core::seek(fd, 69999, 0), 0);
  EXPECT_EQ(core::read(fd, &c, 1), 1);
  EXPECT_EQ(c, 'z');
  // The read left the position at 70000, so going back 70000 lands on 0 and going forward 69999
  // reaches the 'z' again. An offset cut to 16 bits would miss both.
  EXPECT_EQ(core::seek(fd, 70000, 3), 0);
  EXPECT_EQ(core::seek(fd, 69999, 1), 0);
  EXPECT_EQ(core::read(fd, &c, 1), 1);
  EXPECT_EQ(c, 'z');
  core::close(fd);
}

TEST(CoreFiles, SeekForwardsAndBackwards) {
  TempDir t;
  std::string f = t.file("s");
  write_file(f, "0123456789abcdefghij");
  int fd = core::open(f.c_str(), 0);
  char c;
  struct Step {
    uint64_t where;
    int how;
    char expect;
  } steps[] = {{5, 0, '5'}, {2, 1, '8'}, {0, 2, 0}, {3, 2, 'h'}, {10, 3, '8'}};
  for (const auto& s : steps) {
    EXPECT_EQ(core::seek(fd, s.where, s.how), 0);
    if (s.expect) {
      EXPECT_EQ(core::read(fd, &c, 1), 1);
      EXPECT_EQ(c, s.expect);
    } else {
      EXPECT_EQ(core::read(fd, &c, 1), 0);
    }
  }
  EXPECT_EQ(core::seek(fd, 0, 4), -1);
  // The position is 9 here, so 100 back would lie before the start and is refused.
  EXPECT_EQ(core::seek(fd, 100, 3), -1);
  core::close(fd);
}

TEST(CoreFiles, RenameRefusesAnExistingTarget) {
  TempDir t;
  write_file(t.file("a"), "A");
  write_file(t.file("b"), "B");
  EXPECT_EQ(core::rename(t.file("a").c_str(), t.file("b").c_str()), -1);
  EXPECT_EQ(*read_file(t.file("a")), "A");
  EXPECT_EQ(*read_file(t.file("b")), "B");
  EXPECT_EQ(core::remove(t.file("b").c_str()), 0);
  EXPECT_EQ(core::remove(t.file("b").c_str()), -1);
  EXPECT_EQ(core::rename(t.file("a").c_str(), t.file("b").c_str()), 0);
  EXPECT_EQ(*read_file(t.file("b")), "A");
  // An entry that cannot be opened still exists.
  ASSERT_EQ(symlink("nowhere", t.file("dangling").c_str()), 0);
  EXPECT_EQ(core::rename(t.file("b").c_str(), t.file("dangling").c_str()), -1);
  EXPECT_EQ(*read_file(t.file("b")), "A");
  EXPECT_EQ(core::rename(t.file("missing").c_str(), t.file("c").c_str()), -1);
}

TEST(CoreBytes, BlockRoutines) {
  char buf[16] = "0123456789";
  // Source and destination overlap in both directions: a plain forward copy would smear the first
  // '0' over the buffer here, and a backward one would spoil the next case.
  core::memcopy(buf + 1, buf, 10);
  EXPECT_EQ(std::string(buf, 11), "00123456789");
  std::strcpy(buf, "0123456789");
  core::memcopy(buf, buf + 1, 9);
  EXPECT_EQ(std::string(buf, 9), "123456789");

  unsigned char a[] = {0x61, 0x7A, 0xFF}, b[] = {0xE1, 0x00, 0x01};
  // The result is the difference of the first unequal bytes, kept to a signed byte: 0x61 - 0xE1 is
  // 97 - 225 = -128, but 0xFF - 0x01 is 254 and comes out as -2. Its sign therefore does not tell
  // which byte is larger.
  EXPECT_EQ(core::memcomp(a, b, 3), -128);
  EXPECT_EQ(core::memcomp(a + 1, b + 1, 2), 122);
  EXPECT_EQ(core::memcomp(a + 2, b + 2, 1), -2);
  EXPECT_EQ(core::memcomp(a, a, 3), 0);
  EXPECT_EQ(core::memcomp(a, b, 0), 0);

  unsigned char s[] = {1, 2, 0xE9, 4};
  EXPECT_EQ(core::memscan(s, 233, 4), 2);
  // Only the low byte of the sought value counts: -23 and 233 are both 0xE9. The fill value 0x141
  // below likewise stores 0x41.
  EXPECT_EQ(core::memscan(s, -23, 4), 2);
  // The 4 sits at index 3, just outside the three bytes searched.
  EXPECT_EQ(core::memscan(s, 4, 3), -1);
  EXPECT_EQ(core::memscan(s, 1, 0), -1);
  core::memfill(s, 0x141, 2);
  EXPECT_EQ(s[0], 0x41);
  EXPECT_EQ(s[1], 0x41);
  EXPECT_EQ(s[2], 0xE9);

  char nl[3];
  EXPECT_EQ(core::newline(nl), nl);
  EXPECT_EQ(std::string(nl, 3), std::string("\r\n\0", 3));
}

TEST(CoreEnv, GetenvCutsToSize) {
  setenv("VEK_CORE_TEST", "0123456789", 1);
  char buf[8] = "xxxxxxx";
  // The size includes the closing NUL, so 4 leaves room for "012", and the result is the length
  // stored, not the full 10.
  EXPECT_EQ(core::getenv("VEK_CORE_TEST", buf, 4), 3);
  EXPECT_STREQ(buf, "012");
  EXPECT_EQ(core::getenv("VEK_CORE_TES", buf, 8), -1);
  EXPECT_EQ(core::getenv("vek_core_test", buf, 8), -1);
  EXPECT_EQ(*core::getenv("VEK_CORE_TEST"), "0123456789");
}

TEST(CoreReplacement, TargetChangesOnlyOnCommit) {
  TempDir t;
  std::string f = t.file("CLASSDIR");
  write_file(f, "old");
  {
    core::Replacement r(f);
    ASSERT_GE(r.fd(), 0);
    // Leaving the block without commit runs the destructor, which abandons the temporary file.
    ASSERT_EQ(core::write(r.fd(), "half", 4), 4);
  }  // abandoned
  EXPECT_EQ(*read_file(f), "old");
  {
    core::Replacement r(f);
    ASSERT_EQ(core::write(r.fd(), "new", 3), 3);
    EXPECT_TRUE(r.commit());
  }
  EXPECT_EQ(*read_file(f), "new");
  // Nothing is left beside the target.
  int n = 0;
  // The iterator also lists dot files, so a leftover temporary file would raise the count to 2.
  for (auto& e : std::filesystem::directory_iterator(t.path())) (void)e, ++n;
  EXPECT_EQ(n, 1);
}

TEST(CoreReplacement, TheNewFileKeepsTheModeButNotTheSetIdBits) {
  TempDir t;
  std::string f = t.file("prog");
  write_file(f, "old");
  ASSERT_EQ(chmod(f.c_str(), 06750), 0);
  core::Replacement r(f);
  ASSERT_EQ(core::write(r.fd(), "new", 3), 3);
  ASSERT_TRUE(r.commit());
  struct stat st;
  ASSERT_EQ(stat(f.c_str(), &st), 0);
  // 06750 is 0750 plus the set-user bit 04000 and the set-group bit 02000; the constructor masks
  // out those two.
  EXPECT_EQ(st.st_mode & 07777, 0750u);
}

TEST(CoreReplacement, ATerminatingSignalTakesTheTemporaryFileAlong) {
  for (int sig : {SIGINT, SIGTERM, SIGHUP}) {
    SCOPED_TRACE(sig);
    TempDir t;
    std::string f = t.file("LIBDIR");
    write_file(f, "old");
    pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
      core::Replacement r(f);
      // _exit skips destructors, so they cannot tidy up in the handler's place. Status 1 means the
      // setup failed, 2 that the signal did not end the child.
      if (r.fd() < 0 || core::write(r.fd(), "half", 4) != 4) _exit(1);
      raise(sig);
      _exit(2);
    }
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    // The handler removes the file, restores the earlier action and raises the signal again, so
    // the child must die of that very signal rather than exit with a status.
    ASSERT_TRUE(WIFSIGNALED(status)) << status;
    EXPECT_EQ(WTERMSIG(status), sig);
    EXPECT_EQ(*read_file(f), "old");
    int n = 0;
    for (auto& e : std::filesystem::directory_iterator(t.path())) (void)e, ++n;
    EXPECT_EQ(n, 1);
  }
}

}  // namespace
