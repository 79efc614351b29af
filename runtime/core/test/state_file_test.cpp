// State files: read only when they are regular files, and the lock that
// one update of them holds.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <filesystem>

#include "runtime/core/core.h"
#include "runtime/core/state_file.h"
#include "tests/harness/harness.h"

using namespace vek;
using namespace std::chrono_literals;
using vek::test::exists;
using vek::test::TempDir;
using vek::test::write_file;

namespace {

// The exit status of a child that runs `body`.
template <typename F>
int in_child(F body) {
  pid_t child = fork();
  if (child == 0) _exit(body());
  int status = 0;
  EXPECT_EQ(waitpid(child, &status, 0), child);
  return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
}

TEST(StateFile, OnlyARegularFileIsOpened) {
  TempDir t;
  write_file(t.file("file"), "bytes");
  ASSERT_EQ(mkfifo(t.file("fifo").c_str(), 0600), 0);
  std::filesystem::create_directory(t.file("dir"));
  std::filesystem::create_symlink(t.file("file"), t.file("link"));
  for (const char* name : {"file", "link"}) {
    int fd = core::open_state_file(t.file(name).c_str());
    ASSERT_GE(fd, 0) << name;
    char buf[8];
    EXPECT_EQ(core::read(fd, buf, sizeof buf), 5) << name;  // blocking reads again
    EXPECT_EQ(fcntl(fd, F_GETFL) & O_NONBLOCK, 0) << name;
    core::close(fd);
  }
  // A FIFO that nobody writes to is not waited on.
  EXPECT_EQ(core::open_state_file(t.file("fifo").c_str()), core::kNotRegular);
  EXPECT_EQ(core::open_state_file(t.file("dir").c_str()), core::kNotRegular);
  EXPECT_EQ(core::open_state_file(t.file("missing").c_str()), -1);
}

TEST(FileLock, OneHolderAtATime) {
  TempDir t;
  const std::string state = t.file("CLASSDIR"), lock = state + ".lck";
  {
    core::FileLock held;
    ASSERT_TRUE(held.acquire(state));
    EXPECT_TRUE(exists(lock));
    // Another process waits, and gives up when its time runs out.
    EXPECT_EQ(in_child([&] {
                core::FileLock other;
                return other.acquire(state, 100ms) ? 0 : 1;
              }),
              1);
    EXPECT_TRUE(held.held());
  }
  // Let go, the lock file is gone and the next one takes the lock at once.
  EXPECT_FALSE(exists(lock));
  EXPECT_EQ(in_child([&] {
              core::FileLock other;
              return other.acquire(state, 0ms) ? 0 : 1;
            }),
            0);
  EXPECT_FALSE(exists(lock));
}

TEST(FileLock, AWaitingProcessGetsTheLockWhenTheHolderLetsGo) {
  // The child is forked while the lock is held, as a tool's child would be
  // without exec.
  TempDir t;
  const std::string state = t.file("CLASSNDX");
  int ready[2];
  ASSERT_EQ(pipe(ready), 0);
  core::FileLock held;
  ASSERT_TRUE(held.acquire(state));
  pid_t child = fork();
  if (child == 0) {
    char c = 'r';
    if (write(ready[1], &c, 1) != 1) _exit(2);
    core::FileLock other;
    _exit(other.acquire(state, 20s) ? 0 : 1);
  }
  char c;
  ASSERT_EQ(read(ready[0], &c, 1), 1);
  // Most likely the child is waiting by now, on the lock file it opened,
  // and holds a copy of our handle, which keeps that file locked after we
  // let go: it must notice that the file has lost its name.
  usleep(100000);
  held.release();
  int status = 0;
  ASSERT_EQ(waitpid(child, &status, 0), child);
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
  close(ready[0]);
  close(ready[1]);
}

TEST(FileLock, TheLockFileIsNeverAnythingElse) {
  TempDir t;
  const std::string state = t.file("LIBDIR"), lock = state + ".lck";
  std::filesystem::create_symlink(t.file("target"), lock);
  core::FileLock l;
  EXPECT_FALSE(l.acquire(state, 0ms)) << "a link";
  EXPECT_FALSE(exists(t.file("target")));
  std::filesystem::remove(lock);
  ASSERT_EQ(mkfifo(lock.c_str(), 0600), 0);
  EXPECT_FALSE(l.acquire(state, 0ms)) << "a FIFO";
  std::filesystem::remove(lock);
  std::filesystem::create_directory(lock);
  EXPECT_FALSE(l.acquire(state, 0ms)) << "a directory";
  EXPECT_FALSE(l.acquire(t.file("missing/CLASSDIR"), 0ms)) << "no directory to make it in";
  EXPECT_FALSE(l.held());
  // A lock file left by a killed run is taken over, and removed after.
  std::filesystem::remove(lock);
  write_file(lock, "");
  EXPECT_TRUE(l.acquire(state, 0ms));
  l.release();
  EXPECT_FALSE(exists(lock));
}

TEST(FileLock, ATerminatingSignalTakesTheLockFileAlong) {
  TempDir t;
  const std::string state = t.file("CLASSDIR");
  EXPECT_EQ(in_child([&] {
              core::FileLock l;
              if (!l.acquire(state)) return 1;
              raise(SIGTERM);
              return 2;
            }),
            128 + SIGTERM);
  EXPECT_FALSE(exists(state + ".lck"));
  core::FileLock l;
  EXPECT_TRUE(l.acquire(state, 0ms));
}

}  // namespace
