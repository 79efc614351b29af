// CLASSDIR as the compilations of one directory share it: runs at the same
// time keep every class, a run waits for the lock of another, and a state
// file that is no regular file never stops a run.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>

#include "compiler/test/support.h"

namespace compiler_test {
namespace {

using vek::test::exists;
using vek::test::read_file;
using vek::test::RunOptions;
using vek::test::TempDir;
using vek::test::write_file;

const std::string kEnd = "terminating.\r\n";
const char* kA = "MODULE a(); PUBLIC CLASS a() PUBLIC m() RETURN 1; END DO END";
const char* kB = "MODULE b(); PUBLIC CLASS b() PUBLIC CONST K = 2; END DO END";
const char* kC = "MODULE c(); PUBLIC CLASS c() END DO END";

// CLASSDIR after compiling the sources one after the other.
std::string in_turn(std::initializer_list<const char*> sources) {
  TempDir dir;
  for (const char* s : sources) EXPECT_EQ(compile(s, dir.path()).status, 0) << s;
  return read_file(dir.file("CLASSDIR")).value_or("");
}

// A directory holding the sources a.vek, b.vek and c.vek.
struct Sources {
  TempDir dir;
  RunOptions options;
  Sources() {
    write_file(dir.file("a.vek"), kA);
    write_file(dir.file("b.vek"), kB);
    write_file(dir.file("c.vek"), kC);
    options.cwd = dir.path();
    options.unset = {"VEKDIR"};
    options.timeout_seconds = 20;
  }
  // Runs the shell script with vktrn as $0.
  vek::test::RunResult sh(const std::string& script) const {
    return vek::test::run({"/bin/sh", "-c", script, vek::test::tool("vktrn")}, {}, options);
  }
};

TEST(ClassDirectoryUpdate, RunsAtTheSameTimeKeepEveryClass) {
  const std::string ab = in_turn({kA, kB}), ba = in_turn({kB, kA});
  ASSERT_NE(ab, ba);
  Sources s;
  // Both started together from a directory without CLASSDIR.
  const std::string both = "\"$0\" <a.vek >a.o & p=$!; \"$0\" <b.vek >b.o; s=$?; wait $p && exit $s";
  int lost = 0;
  for (int round = 0; round < 100; ++round) {
    std::filesystem::remove(s.dir.file("CLASSDIR"));
    auto r = s.sh(both);
    ASSERT_EQ(r.status, 0) << r.err;
    const std::string now = read_file(s.dir.file("CLASSDIR")).value_or("");
    // Whichever came second merged its class into the other's file.
    if (now != ab && now != ba) ++lost;
  }
  EXPECT_EQ(lost, 0) << "rounds of 100 that lost a class";
  EXPECT_FALSE(exists(s.dir.file("CLASSDIR.lck")));
}

TEST(ClassDirectoryUpdate, ARunWaitsForTheLockAndMergesWhatTheHolderWrote) {
  // The earlier a had a class that the later one no longer has.
  const char* old_a = "MODULE a(); PUBLIC CLASS gone() END DO END";
  const char* user = "MODULE u(c); PUBLIC CLASS u() END DO END";
  struct Case {
    const char* what;
    std::string holder;  // the CLASSDIR that the holder of the lock puts in place
    std::string source;
    std::string expected;
  } cases[] = {
      {"another class", in_turn({kC}), kA, in_turn({kC, kA})},
      {"an older class of the module", in_turn({kC, old_a}), kA, in_turn({kC, old_a, kA})},
      {"a class the run read from NAME.dir", in_turn({kC}), user, in_turn({kC, user})},
  };
  for (const Case& c : cases) {
    Sources s;
    write_file(s.dir.file("holder"), c.holder);
    write_file(s.dir.file("c.dir"), in_turn({kC}));
    write_file(s.dir.file("x.vek"), c.source);
    // While the lock is held, vktrn compiles; the holder then replaces
    // CLASSDIR as a run that finished first would.
    auto r = s.sh(
        "exec 9>CLASSDIR.lck && flock 9 && { \"$0\" 9>&- <x.vek >x.o & p=$!; sleep 0.3; "
        "cp holder .new && mv .new CLASSDIR && flock -u 9 && wait $p; }");
    EXPECT_EQ(r.status, 0) << c.what << ": " << r.err;
    EXPECT_EQ(vek::test::escaped(read_file(s.dir.file("CLASSDIR")).value_or("")),
              vek::test::escaped(c.expected))
        << c.what;
    EXPECT_FALSE(exists(s.dir.file("CLASSDIR.lck"))) << c.what;
  }
}

TEST(ClassDirectoryUpdate, ALockThatCannotBeHadEndsTheRun) {
  const std::string before = in_turn({kB});
  for (const std::string what : {"directory", "link", "fifo"}) {
    Sources s;
    write_file(s.dir.file("CLASSDIR"), before);
    const std::string lock = s.dir.file("CLASSDIR.lck");
    if (what == "directory") {
      std::filesystem::create_directory(lock);
    } else if (what == "link") {
      std::filesystem::create_symlink(s.dir.file("elsewhere"), lock);
    } else {
      ASSERT_EQ(mkfifo(lock.c_str(), 0600), 0);
    }
    auto r = compile(kA, s.dir.path());
    EXPECT_EQ(r.err, diag("*a*: 1: cannot lock CLASSDIR") + kEnd) << what;
    EXPECT_EQ(r.status, 1) << what;
    EXPECT_EQ(read_file(s.dir.file("CLASSDIR")), before) << what;
    EXPECT_FALSE(exists(s.dir.file("elsewhere"))) << what;
  }
}

TEST(ClassDirectoryUpdate, StateFilesThatAreNoRegularFilesNeverBlock) {
  // A FIFO nobody writes to: CLASSDIR is not read from it, and not
  // replaced; a NAME.dir of that kind is passed over on the search path.
  Sources s;
  ASSERT_EQ(mkfifo(s.dir.file("CLASSDIR").c_str(), 0600), 0);
  auto r = compile("DO END", s.dir.path());
  EXPECT_EQ(r.status, 0) << r.err;
  r = compile(kA, s.dir.path());
  EXPECT_EQ(r.err, diag("*a*: 1: could not update CLASSDIR") + kEnd);
  EXPECT_EQ(r.status, 1);
  struct stat st;
  ASSERT_EQ(lstat(s.dir.file("CLASSDIR").c_str(), &st), 0);
  EXPECT_TRUE(S_ISFIFO(st.st_mode));

  Sources lib;
  ASSERT_EQ(mkfifo(lib.dir.file("c.dir").c_str(), 0600), 0);
  std::filesystem::create_directories(lib.dir.file("classes"));
  write_file(lib.dir.file("classes/c.dir"), in_turn({kC}));
  r = compile("MODULE u(c); DO END", lib.dir.path(), {{"VEKDIR", lib.dir.path()}});
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(read_file(lib.dir.file("CLASSDIR")), in_turn({kC}));
}

}  // namespace
}  // namespace compiler_test
