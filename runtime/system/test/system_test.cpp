// The host System library against a temporary directory tree: directory
// searches and their slots, the current directory, file status, running
// programs, handles and the clock.
#include "runtime/system/system.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <cstring>
#include <ctime>
#include <functional>
#include <set>
#include <string>
#include <vector>

#include "runtime/core/core.h"
#include "runtime/system/test/file_times.h"
#include "tests/harness/harness.h"

namespace {

using vek::system::System;
using vek::system_test::set_mtime;
using vek::test::read_file;
using vek::test::TempDir;
using vek::test::write_file;

// Every name of a search, read with a buffer of `size` bytes, then the
// result of one more read.
std::vector<std::string> listing(System& sys, int handle, long size = 256) {
  std::vector<std::string> names;
  char buf[256];
  long n;
  // A name cut to nothing gives 0, so only a negative result ends the loop.
  while ((n = sys.readdir(handle, buf, size)) >= 0) {
    EXPECT_EQ(static_cast<size_t>(n), std::strlen(buf));
    names.push_back(buf);
  }
  return names;
}

// The order of directory entries is not fixed, so searches are compared as sets.
std::set<std::string> sorted(const std::vector<std::string>& v) { return {v.begin(), v.end()}; }

// Runs fn in a child with standard output going to a pipe; the output and
// the exit status.
std::pair<std::string, int> exit_of(const std::function<void()>& fn) {
  int p[2];
  EXPECT_EQ(pipe(p), 0);
  pid_t pid = fork();
  if (pid == 0) {
    dup2(p[1], 1);
    fn();
    // If fn returns, the child must stop here; otherwise it would go on running the tests as a
    // second copy of the parent.
    _exit(0);
  }
  // While the parent holds a write end, read never reports the end of the pipe.
  close(p[1]);
  std::string out;
  char buf[256];
  ssize_t n;
  while ((n = read(p[0], buf, sizeof buf)) > 0) out.append(buf, static_cast<size_t>(n));
  close(p[0]);
  int status;
  // The pipe is drained before this wait, so a child with more output than the pipe holds does not
  // block forever.
  waitpid(pid, &status, 0);
  return {out, WIFEXITED(status) ? WEXITSTATUS(status) : -1};
}

// Restores the working directory of the test process.
class InDirectory {
 public:
  // Saves the old directory before changing to the new one. Locals are destroyed in reverse order,
  // so an InDirectory declared after its TempDir leaves the directory before the TempDir object
  // ends.
  explicit InDirectory(const std::string& dir) {
    EXPECT_NE(getcwd(old_, sizeof old_), nullptr);
    EXPECT_EQ(chdir(dir.c_str()), 0);
  }
  ~InDirectory() { EXPECT_EQ(chdir(old_), 0); }

 private:
  char old_[PATH_MAX];
};

TEST(Directories, ListingsRunToTheEndAndFreeTheSlot) {
  TempDir dir;
  write_file(dir.file("a"), "1");
  write_file(dir.file("LONGNAME.DAT"), "2");
  mkdir(dir.file("sub").c_str(), 0755);
  System sys;
  int h = sys.opendir(dir.path().c_str());
  // The lowest free slot is taken, so a new System starts at 0.
  ASSERT_EQ(h, 0);
  EXPECT_EQ(sorted(listing(sys, h)), (std::set<std::string>{".", "..", "a", "LONGNAME.DAT", "sub"}));
  char buf[8] = "x";
  // The search is over: the read must fail and leave buf alone.
  EXPECT_EQ(sys.readdir(h, buf, sizeof buf), -1);
  EXPECT_STREQ(buf, "x");
  EXPECT_EQ(sys.closedir(h), 0);  // already closed by the last read
  // The slot is free again: the next search takes it.
  h = sys.opendir(dir.file("sub").c_str());
  EXPECT_EQ(h, 0);
  EXPECT_EQ(sorted(listing(sys, h)), (std::set<std::string>{".", ".."}));
  EXPECT_EQ(sys.opendir(dir.file("missing").c_str()), -1);
  // a is a regular file, which opendir refuses.
  EXPECT_EQ(sys.opendir(dir.file("a").c_str()), -1);
}

TEST(Directories, NamesAreCutToTheBuffer) {
  TempDir dir;
  write_file(dir.file("LONGNAME.DAT"), "");
  System sys;
  int h = sys.opendir(dir.path().c_str());
  std::vector<std::string> names = listing(sys, h, 5);
  // Size 5 leaves four bytes for the name; the dot entries fit whole.
  EXPECT_EQ(sorted(names), (std::set<std::string>{".", "..", "LONG"}));
  // A buffer too small for even the NUL reads nothing and keeps the entry.
  h = sys.opendir(dir.path().c_str());
  char buf[4] = "x";
  EXPECT_EQ(sys.readdir(h, buf, 0), -1);
  EXPECT_EQ(buf[0], 'x');
  // Size 1 has room for the NUL only. The call succeeds with 0 bytes and uses up the entry, so two
  // of the three remain for the listing below.
  EXPECT_EQ(sys.readdir(h, buf, 1), 0);
  EXPECT_STREQ(buf, "");
  EXPECT_EQ(listing(sys, h).size(), 2u);
}

TEST(Directories, ThirtyTwoSlots) {
  TempDir dir;
  System sys;
  // Each search still has an entry waiting, so it keeps its slot and the handles count up from 0
  // to 31.
  for (int i = 0; i < System::kSlots; ++i) EXPECT_EQ(sys.opendir(dir.path().c_str()), i);
  EXPECT_EQ(sys.opendir(dir.path().c_str()), -1);
  // Slot 5 is now the only free one, so the next search must get it and the one after that must
  // fail.
  EXPECT_EQ(sys.closedir(5), 0);
  EXPECT_EQ(sys.opendir(dir.path().c_str()), 5);
  EXPECT_EQ(sys.opendir(dir.path().c_str()), -1);
  char buf[8];
  // 32 lies inside the array of 64 slots but past the 32 that System asks for; 64 lies past the
  // array itself.
  for (int bad : {-1, System::kSlots, 64}) EXPECT_EQ(sys.readdir(bad, buf, sizeof buf), -1) << bad;
  EXPECT_EQ(sys.closedir(-1), -1);
  EXPECT_EQ(sys.closedir(System::kSlots), -1);
  // init ends the searches still open, so handle 0 is invalid until the next opendir takes it.
  EXPECT_EQ(sys.init(), 0);
  EXPECT_EQ(sys.readdir(0, buf, sizeof buf), -1);
  EXPECT_EQ(sys.opendir(dir.path().c_str()), 0);
}

TEST(CurrentDirectory, GetdirSizesAndChdir) {
  TempDir dir;
  InDirectory in(dir.path());
  char buf[PATH_MAX] = "untouched";
  // 64 is one below the smallest size accepted, whatever the length of the path.
  EXPECT_EQ(System::getdir(buf, 64), -1);
  EXPECT_STREQ(buf, "untouched");
  char real[PATH_MAX];
  // getcwd returns a path free of symbolic links, so the expected path is resolved in the same
  // way.
  ASSERT_NE(realpath(dir.path().c_str(), real), nullptr);
  long n = static_cast<long>(std::strlen(real));
  EXPECT_EQ(System::getdir(buf, sizeof buf), n);
  EXPECT_STREQ(buf, real);
  // A path that does not fit is not cut.
  std::string deep = dir.path();
  // mkdir makes one level at a time. Each level adds ten bytes, until the path is well past the 64
  // that a size of 65 can hold.
  while (deep.size() < 100) {
    deep += "/directory";
    ASSERT_EQ(System::mkdir(deep.c_str()), 0);
  }
  ASSERT_EQ(System::chdir(deep.c_str()), 0);
  std::strcpy(buf, "untouched");
  EXPECT_EQ(System::getdir(buf, 65), -1);
  EXPECT_STREQ(buf, "untouched");
  // The same size of 65 is enough once the path is short.
  ASSERT_EQ(System::chdir("/"), 0);
  EXPECT_EQ(System::getdir(buf, 65), 1);
  EXPECT_STREQ(buf, "/");
  EXPECT_EQ(System::chdir(dir.file("missing").c_str()), -1);
}

TEST(CurrentDirectory, MkdirAndRmdir) {
  TempDir dir;
  std::string d = dir.file("d");
  EXPECT_EQ(System::mkdir(d.c_str()), 0);
  EXPECT_EQ(System::mkdir(d.c_str()), -1);
  write_file(d + "/f", "");
  EXPECT_EQ(System::rmdir(d.c_str()), -1);  // not empty
  unlink((d + "/f").c_str());
  EXPECT_EQ(System::rmdir(d.c_str()), 0);
  EXPECT_EQ(System::rmdir(d.c_str()), -1);
}

TEST(Status, FilesDirectoriesAndReadOnlyFiles) {
  TempDir dir;
  std::string big = dir.file("big"), ro = dir.file("ro"), sub = dir.file("sub");
  // 70000 bytes need both size words: 70000 − 65536 = 4464 in the low word and 1 in the high word.
  write_file(big, std::string(70000, 'x'));
  write_file(ro, "abc");
  // Only mode bits count in file_status, so this file reads as not writable even when the tests
  // run as root.
  chmod(ro.c_str(), 0444);
  mkdir(sub.c_str(), 0755);
  // Times are set after the contents, since writing a file changes its modification time.
  set_mtime(big, 2023, 7, 14, 13, 45, 37);
  set_mtime(ro, 1999, 12, 31, 23, 58, 1);
  struct Case {
    std::string path;
    uint16_t mode;
    int size_low, size_high;     // −1: not checked
    std::vector<uint16_t> date;  // words 9 to 12, when given
  };
  // Mode 0x0B is directory 8, writable 2 and readable 1. The last date word of big has the odd
  // minute 45 as 0x20 and second 37 as 18; in ro the minute 58 is even and 1 / 2 is 0, which
  // leaves 0.
  const Case cases[] = {
      {big, 0x03, 70000 % 65536, 1, {20 | 23 << 8, 7 | 14 << 8, 13 | 45 << 8, 0x20 | 18}},
      {ro, 0x01, 3, 0, {19 | 99 << 8, 12 | 31 << 8, 23 | 58 << 8, 0}},
      {sub, 0x0B, -1, -1, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.path);
    uint16_t vec[vek::system::kStatusWords];
    ASSERT_EQ(System::stat(c.path.c_str(), vec), 0);
    EXPECT_EQ(std::vector<uint16_t>(vec, vec + 7), (std::vector<uint16_t>{0, 0, c.mode, 1, 0, 0, 0}));
    if (c.size_low >= 0) {
      EXPECT_EQ(vec[7], c.size_low);
      EXPECT_EQ(vec[8], c.size_high);
    }
    if (!c.date.empty()) {
      EXPECT_EQ(std::vector<uint16_t>(vec + 9, vec + 13), c.date);
    }
  }
  // The packed record itself: fields high byte first.
  uint8_t r[vek::system::kRecordBytes];
  ASSERT_EQ(System::stat_record(big.c_str(), r), 0);
  // Bytes 14 to 17 hold the size words 0x1170 and 1; byte 24 is 0x20 | 18 = 0x32.
  const uint8_t expected[] = {0, 0,    0,    0, 0, 3,  0,  1, 0,  0,  0,  0,    0,
                              0, 0x11, 0x70, 0, 1, 20, 23, 7, 14, 13, 45, 0x32, 0};
  EXPECT_EQ(std::vector<uint8_t>(r, r + sizeof r), std::vector<uint8_t>(expected, expected + 26));
  // The 7 is a marker that a failed stat must leave in place.
  uint16_t vec[vek::system::kStatusWords] = {7};
  EXPECT_EQ(System::stat(dir.file("missing").c_str(), vec), -1);
  EXPECT_EQ(vec[0], 7);
}

TEST(Spawn, ArgumentsPassAsGivenAndTheStatusComesBack) {
  TempDir dir;
  // The probe writes its file to the current directory, so the test has to run inside dir.
  InDirectory in(dir.path());
  // No shell sees the arguments: blanks and patterns arrive unchanged.
  const char* args[] = {"x y", "*", "", "$HOME", nullptr};
  EXPECT_EQ(System::spawn(ARGS_PROBE, args, 1), 7);
  // The empty argument shows up as nothing between two bars.
  EXPECT_EQ(read_file(dir.file("args")), std::string(ARGS_PROBE) + "|x y|*||$HOME|");
  EXPECT_EQ(System::spawn(ARGS_PROBE, nullptr, 1), 7);
  EXPECT_EQ(read_file(dir.file("args")), std::string(ARGS_PROBE) + "|");
  const char* term[] = {"-c", "kill -TERM $$", nullptr};
  // Kind 1 in the high byte means ended by a signal; the low byte is its number.
  EXPECT_EQ(System::spawn("/bin/sh", term, 1), 0x100 | SIGTERM);
  // The caller survives an interrupt meant for the program it waits for.
  const char* interrupt[] = {"-c", "kill -INT $PPID; exit 0", nullptr};
  // $PPID is the test process itself. It lives on because run_program ignores SIGINT while it
  // waits.
  EXPECT_EQ(System::spawn("/bin/sh", interrupt, 1), 0);
  // Any mode other than 0 waits, not just 1.
  EXPECT_EQ(System::spawn("/bin/true", nullptr, 2), 0);
}

TEST(Spawn, ProgramsThatCannotRun) {
  TempDir dir;
  // This file gets the execute bit but has no format the kernel can run. execv reports that as an
  // error and does not hand the file to a shell.
  write_file(dir.file("data"), "not a program");
  chmod(dir.file("data").c_str(), 0755);
  // A valid script this time, but without the chmod that data gets.
  write_file(dir.file("plain"), "#!/bin/sh\nexit 0\n");
  std::string made = dir.file("made");
  const char* touch[] = {made.c_str(), nullptr};
  EXPECT_EQ(System::spawn("/usr/bin/touch", touch, 0), -1);
  // The file that touch would make is absent, so mode 0 started nothing.
  EXPECT_FALSE(vek::test::exists(dir.file("made")));
  // A bare "true" fails too, because the path is taken as it stands and PATH is not searched.
  for (std::string path : {dir.file("missing"), dir.path(), dir.file("plain"), std::string("true")})
    EXPECT_EQ(System::spawn(path.c_str(), nullptr, 1), 255) << path;
}

TEST(Handles, Dup2RedirectsAWrite) {
  TempDir dir;
  int fd = vek::core::open(dir.file("log").c_str(), 1);
  ASSERT_GE(fd, 0);
  // The copy keeps the real standard output reachable while descriptor 1 points to the log.
  int saved = System::dup(1);
  ASSERT_GE(saved, 0);
  EXPECT_NE(System::dup2(fd, 1), -1);
  vek::core::write(1, "redirected", 10);
  // Output is put back before the log is checked, so a failure there is reported on the real
  // output.
  EXPECT_NE(System::dup2(saved, 1), -1);
  close(saved);
  close(fd);
  EXPECT_EQ(read_file(dir.file("log")), "redirected");
  EXPECT_EQ(System::dup(-1), -1);
  EXPECT_EQ(System::dup2(-1, 40), -1);
  EXPECT_EQ(System::dup2(1, -1), -1);
}

TEST(Clock, TimeIsTheLocalTimeNow) {
  uint8_t t[System::kTimeBytes];
  // Readings before and after the call bracket the result, as the clock may tick in between.
  std::time_t before = std::time(nullptr);
  EXPECT_EQ(System::time(t), 0);
  std::time_t after = std::time(nullptr);
  // time_of uses seven bytes; the hundredths in t[7] are checked separately below.
  std::time_t read = vek::system_test::time_of(t, false);
  EXPECT_GE(read, before - 1);
  EXPECT_LE(read, after);
  EXPECT_LT(t[7], 100);
}

TEST(Unavailable, AnswerMinusOneOrEndTheProgram) {
  int vec[2];
  EXPECT_EQ(System::kill(1, 9), -1);
  EXPECT_EQ(System::pipe(vec), -1);
  EXPECT_EQ(System::wait(vec), -1);
  // These calls end the process, so each runs in a child whose output and exit status are
  // collected.
  EXPECT_EQ(exit_of([] { System::fork(); }),
            std::make_pair(std::string("SYSTEM.FORK: not implemented\r\n"), 255));
  EXPECT_EQ(exit_of([] { System::rdchk(0); }),
            std::make_pair(std::string("SYSTEM.RDCHK: not implemented\r\n"), 255));
}

}  // namespace
