// The System extension against a temporary directory tree: directory
// searches and their 64 slots, the current directory, status records,
// running programs, handles, the clock and the services vkx lacks.
#include <signal.h>
#include <sys/stat.h>

#include <gtest/gtest.h>

#include <climits>
#include <ctime>
#include <set>

#include "runtime/system/test/file_times.h"
#include "vm/test/program.h"

namespace vkx_test {
namespace {

using vek::test::read_file;
using vek::test::write_file;

// Binds the System services in p and keeps their interface IDs, so constructing one adds an IPROC
// and a CMAP for each to the program. Bit i of the mask is set where argument i, counted from 0,
// is an address: 3 for spawn's path and vector, 2 for readdir's buffer, 0 for closedir's slot.
struct System {
  explicit System(Program& p)
      : spawn(p.bind("system__spawn", 3, 3)),
        stat(p.bind("system__stat", 2, 3)),
        chdir(p.bind("system_chdir", 1, 1)),
        closedir(p.bind("system_closedir", 1, 0)),
        dup(p.bind("system_dup", 1, 0)),
        dup2(p.bind("system_dup2", 2, 0)),
        fini(p.bind("system_fini", 0, 0)),
        fork(p.bind("system_fork", 0, 0)),
        getdir(p.bind("system_getdir", 2, 1)),
        init(p.bind("system_init", 0, 0)),
        kill(p.bind("system_kill", 2, 0)),
        mkdir(p.bind("system_mkdir", 1, 1)),
        opendir(p.bind("system_opendir", 1, 1)),
        pipe(p.bind("system_pipe", 1, 1)),
        rdchk(p.bind("system_rdchk", 1, 0)),
        readdir(p.bind("system_readdir", 3, 2)),
        rmdir(p.bind("system_rmdir", 1, 1)),
        time(p.bind("system_time", 1, 1)),
        wait(p.bind("system_wait", 1, 1)) {}
  uint16_t spawn, stat, chdir, closedir, dup, dup2, fini, fork, getdir, init, kill, mkdir, opendir, pipe,
      rdchk, readdir, rmdir, time, wait;
};

// Reads the words and blocks a program wrote, in order.
class Output {
 public:
  explicit Output(std::string out) : out_(std::move(out)) {}
  // With fewer than two bytes left this records a failure and returns 0 without moving, so the
  // test goes on to its later checks.
  int word() {
    EXPECT_LE(at_ + 2, out_.size());
    if (at_ + 2 > out_.size()) return 0;
    int w = static_cast<int16_t>(static_cast<uint8_t>(out_[at_]) | static_cast<uint8_t>(out_[at_ + 1]) << 8);
    at_ += 2;
    return w;
  }
  // Near the end this returns fewer than n bytes but still moves on by n, so done() is false
  // afterwards. The position must not be past the end on entry, since substr throws there.
  std::string bytes(size_t n) {
    std::string b = out_.substr(at_, n);
    at_ += n;
    return b;
  }
  bool done() const { return at_ == out_.size(); }

 private:
  std::string out_;
  size_t at_ = 0;
};

RunResult run_clean(const TempDir& dir, const Program& p) {
  RunResult r = run_in(dir, p.bytes());
  EXPECT_EQ(r.err, "");
  EXPECT_EQ(r.status, 0);
  return r;
}

TEST(System, DirectoryListingsRunToTheEndAndFreeTheSlot) {
  TempDir dir;  // holds the program; the tree lies beside it
  std::string tree = dir.file("tree");
  mkdir(tree.c_str(), 0755);
  write_file(tree + "/a", "");
  write_file(tree + "/LONGNAME.DAT", "");
  mkdir((tree + "/sub").c_str(), 0755);
  Program p;
  System s(p);
  uint16_t path = p.str(tree), sub = p.str(tree + "/sub"), missing = p.str(tree + "/none");
  uint16_t buf = p.vec(16);
  p.icall(s.init, {}).out().icall(s.opendir, {Val::addr(path)}).out();
  // The tree has five entries with "." and "..", so seven reads give five names and -1 twice. The
  // first -1 frees slot 0, which is why the closedir after it fails.
  for (int i = 0; i < 7; ++i) p.icall(s.readdir, {0, Val::addr(buf), 32}).out().print(buf, 32);
  p.icall(s.closedir, {0}).out();
  // The slot is free again; names are cut to the buffer.
  p.icall(s.opendir, {Val::addr(path)}).out();
  // Five bytes hold four characters and the NUL, so LONGNAME.DAT becomes LONG. The sixth read
  // returns -1 and frees slot 0 for the next opendir.
  for (int i = 0; i < 6; ++i) p.icall(s.readdir, {0, Val::addr(buf), 5}).out().print(buf, 5);
  p.icall(s.opendir, {Val::addr(sub)}).out();
  for (int i = 0; i < 3; ++i) p.icall(s.readdir, {0, Val::addr(buf), 32}).out().print(buf, 32);
  p.icall(s.opendir, {Val::addr(missing)}).out().halt();
  Output o(run_clean(dir, p).out);
  EXPECT_EQ(o.word(), 0);
  EXPECT_EQ(o.word(), 0);
  // Takes count pairs of result word and buffer. The buffer is printed after a -1 too, so its
  // bytes must be consumed before the result is judged. A multiset ignores the order in which the
  // directory lists its names but still counts each -1.
  auto names = [&](int count, size_t size) {
    std::multiset<std::string> seen;
    for (int i = 0; i < count; ++i) {
      int n = o.word();
      std::string b = o.bytes(size);
      if (n < 0) {
        seen.insert("-1");
        continue;
      }
      EXPECT_EQ(b[static_cast<size_t>(n)], '\0');
      seen.insert(b.substr(0, static_cast<size_t>(n)));
    }
    return seen;
  };
  EXPECT_EQ(names(7, 32), (std::multiset<std::string>{".", "..", "a", "LONGNAME.DAT", "sub", "-1", "-1"}));
  EXPECT_EQ(o.word(), -1);  // closedir of a slot the last read freed
  EXPECT_EQ(o.word(), 0);
  EXPECT_EQ(names(6, 5), (std::multiset<std::string>{".", "..", "a", "LONG", "sub", "-1"}));
  EXPECT_EQ(o.word(), 0);
  EXPECT_EQ(names(3, 32), (std::multiset<std::string>{".", "..", "-1"}));
  EXPECT_EQ(o.word(), -1);
  EXPECT_TRUE(o.done());
}

TEST(System, SixtyFourSlots) {
  TempDir dir;
  Program p;
  System s(p);
  uint16_t path = p.str(dir.path()), buf = p.vec(8);
  // The first 64 calls return 0 to 63 and the 65th -1. Closing slot 5 gives 0, closing it again
  // -1, and the next opendir gets 5 back.
  for (int i = 0; i < 65; ++i) p.icall(s.opendir, {Val::addr(path)}).out();
  p.icall(s.closedir, {5}).out().icall(s.closedir, {5}).out().icall(s.opendir, {Val::addr(path)}).out();
  for (int slot : {64, -1}) {
    p.icall(s.readdir, {slot, Val::addr(buf), 16}).out();
    p.icall(s.closedir, {slot}).out();
  }
  p.icall(s.readdir, {63, Val::addr(buf), 0}).out();  // no room even for the NUL
  // init ends the open searches: slot 0 cannot be read after it, and opendir hands it out again.
  p.icall(s.init, {}).out().icall(s.readdir, {0, Val::addr(buf), 16}).out();
  p.icall(s.opendir, {Val::addr(path)}).out().halt();
  std::vector<int> expected;
  for (int i = 0; i < 64; ++i) expected.push_back(i);
  expected.insert(expected.end(), {-1, 0, -1, 5, -1, -1, -1, -1, -1, 0, -1, 0});
  EXPECT_EQ(words(run_clean(dir, p).out), expected);
}

TEST(System, CurrentDirectory) {
  TempDir dir;
  char real[PATH_MAX];
  // getdir is expected to give a path without symbolic links, so the temporary directory's name is
  // resolved before the comparison.
  ASSERT_NE(realpath(dir.path().c_str(), real), nullptr);
  std::string here = real;
  Program p;
  System s(p);
  uint16_t buf = p.str(std::string(120, '.')), sub = p.str("sub"), missing = p.str("missing");
  // The 5 extra bytes are "/sub" and its NUL. After the shorter path they show the NUL and four
  // untouched dots. With a size of 120, `here` can have at most 115 characters.
  int n = static_cast<int>(here.size()) + 5;
  p.icall(s.getdir, {Val::addr(buf), 64}).out().print(buf, 4);
  p.icall(s.getdir, {Val::addr(buf), 120}).out().print(buf, n);
  p.icall(s.mkdir, {Val::addr(sub)}).out().icall(s.mkdir, {Val::addr(sub)}).out();
  p.icall(s.chdir, {Val::addr(sub)}).out().icall(s.getdir, {Val::addr(buf), 120}).out().print(buf, n);
  p.icall(s.chdir, {Val::addr(missing)}).out().icall(s.chdir, {Val::addr(p.str(".."))}).out();
  p.icall(s.rmdir, {Val::addr(sub)}).out().icall(s.rmdir, {Val::addr(sub)}).out().halt();
  std::string out = run_clean(dir, p).out;
  EXPECT_EQ(out, word(-1) + "...." + word(n - 5) + here + std::string("\0....", 5) + word(0) + word(-1) +
                     word(0) + word(n - 1) + here + "/sub" + std::string(1, '\0') + word(-1) + word(0) +
                     word(0) + word(-1));
}

// The low 16 bits of v, high byte first, unlike word(). The size 70000 is 0x11170: its low half
// gives 11 70, and be(size >> 16) gives 00 01.
std::string be(uint32_t v) { return {static_cast<char>(v >> 8 & 0xFF), static_cast<char>(v & 0xFF)}; }

TEST(System, StatusOfAFileADirectoryAndAReadOnlyFile) {
  TempDir dir;
  write_file(dir.file("big"), std::string(70000, 'x'));
  write_file(dir.file("ro"), "abc");
  chmod(dir.file("ro").c_str(), 0444);
  mkdir(dir.file("sub").c_str(), 0755);
  // The times are set after the contents, because writing those would change them again.
  for (const char* f : {"big", "ro", "sub"})
    vek::system_test::set_mtime(dir.file(f), 2023, 7, 14, 13, 45, 37);
  Program p;
  System s(p);
  // Nine fields of 2 bytes and a date of 8 make 26 bytes, or 13 words.
  uint16_t rec = p.vec(13);
  for (const char* f : {"big", "ro", "sub", "missing"})
    p.icall(s.stat, {Val::addr(p.str(f)), Val::addr(rec)}).out().print(rec, 26);
  p.halt();
  Output o(run_clean(dir, p).out);
  const char date[] = {20, 23, 7, 14, 13, 45, 37, 0};
  // ro lacks the 0x02 bit that big has, for writing, and sub adds 0x08 for a directory.
  for (auto [f, mode] : {std::pair{"big", 0x07}, std::pair{"ro", 0x05}, std::pair{"sub", 0x0F}}) {
    SCOPED_TRACE(f);
    struct stat st;
    ASSERT_EQ(::stat(dir.file(f).c_str(), &st), 0);
    EXPECT_EQ(o.word(), 0);
    std::string expected = be(static_cast<uint32_t>(st.st_dev)) + be(static_cast<uint32_t>(st.st_ino)) +
                           std::string(1, '\0') + static_cast<char>(mode) +
                           be(static_cast<uint32_t>(st.st_nlink)) + be(st.st_uid) + be(st.st_gid) +
                           be(static_cast<uint32_t>(st.st_rdev)) + be(static_cast<uint32_t>(st.st_size)) +
                           be(static_cast<uint32_t>(st.st_size >> 16)) + std::string(date, 8);
    EXPECT_EQ(vek::test::escaped(o.bytes(26)), vek::test::escaped(expected));
  }
  EXPECT_EQ(o.word(), -1);
}

TEST(System, SpawnRunsTheProgramWithItsArgumentsAndWaits) {
  TempDir dir;
  Program p;
  System s(p);
  uint16_t probe = p.str(ARGS_PROBE), sh = p.str("/bin/sh");
  uint16_t a1 = p.str("x y"), a2 = p.str("*"), c = p.str("-c"), kill = p.str("kill -TERM $$");
  // Vectors of data addresses ended by 0.
  auto vector = [&](std::vector<uint16_t> strings) {
    uint16_t l = p.label();
    p.b.op(DLAB, l);
    for (uint16_t str : strings) p.b.op(DREF, str);
    p.b.op(DATA, 0);
    return l;
  };
  uint16_t two = vector({a1, a2}), none = vector({}), killer = vector({c, kill});
  // 127 arguments are accepted, 128 are refused with -1.
  uint16_t many = vector(std::vector<uint16_t>(127, a2)), too_many = vector(std::vector<uint16_t>(128, a2));
  // Modes 0 and 2 are refused. Mode 1 waits and returns the exit status, 7 from the probe, or 256
  // plus the signal number for the shell that kills itself.
  p.icall(s.spawn, {Val::addr(probe), Val::addr(two), 0}).out();
  p.icall(s.spawn, {Val::addr(probe), Val::addr(two), 2}).out();
  p.icall(s.spawn, {Val::addr(probe), Val::addr(too_many), 1}).out();
  p.icall(s.spawn, {Val::addr(p.str("/nonexistent")), Val::addr(none), 1}).out();
  p.icall(s.spawn, {Val::addr(sh), Val::addr(killer), 1}).out();
  p.icall(s.spawn, {Val::addr(probe), Val::addr(many), 1}).out();
  // The run with two arguments comes last, since the file args is compared with this run's
  // arguments alone.
  p.icall(s.spawn, {Val::addr(probe), Val::addr(two), 1}).out().halt();
  RunResult r = run_clean(dir, p);
  EXPECT_EQ(words(r.out), (std::vector<int>{-1, -1, -1, -1, 256 + SIGTERM, 7, 7}));
  // Argument 0 is the path; no shell reads the others.
  EXPECT_EQ(read_file(dir.file("args")), ARGS_PROBE "|x y|*|");
}

TEST(System, Dup2RedirectsAWrite) {
  TempDir dir;
  Program p;
  System s(p);
  uint16_t open = p.bind("vek_open", 2, 1), write = 1, close = p.bind("vek_close", 1, 0);
  uint16_t fd = p.vec(1), saved = p.vec(1), text = p.str("redirected");
  p.icall(open, {Val::addr(p.str("log")), 1}).op(SAVG, fd);
  // Standard output must be saved before dup2 replaces it. The result of the first dup2 lands in
  // the log because out() writes to handle 1, so the words on standard output begin with the 0 of
  // the second dup2.
  p.icall(s.dup, {1}).op(SAVG, saved);
  p.icall(s.dup2, {Val::at(fd), 1}).out();  // goes to the log
  p.icall(write, {1, Val::addr(text), 10}).op(POP);
  p.icall(s.dup2, {Val::at(saved), 1}).out();
  p.icall(close, {Val::at(fd)}).op(POP).icall(close, {Val::at(saved)}).op(POP);
  p.icall(s.dup, {-1}).out().icall(s.dup2, {-1, 40}).out().halt();
  EXPECT_EQ(words(run_clean(dir, p).out), (std::vector<int>{0, -1, -1}));
  EXPECT_EQ(read_file(dir.file("log")), word(0) + "redirected");
}

TEST(System, TimeIsTheCurrentTimeInUtc) {
  Program p;
  System s(p);
  uint16_t buf = p.vec(4);
  p.icall(s.time, {Val::addr(buf)}).out().print(buf, 8).halt();
  std::time_t before = std::time(nullptr);
  std::string out = run(p.bytes()).out;
  std::time_t after = std::time(nullptr);
  // Two bytes of result and eight of record. The code below reads through a raw pointer, so a
  // shorter output must stop the test here.
  ASSERT_EQ(out.size(), 10u);
  EXPECT_EQ(words(out.substr(0, 2)), std::vector<int>{0});
  const auto* t = reinterpret_cast<const uint8_t*>(out.data() + 2);
  std::time_t read = vek::system_test::time_of(t, true);
  EXPECT_GE(read, before);
  EXPECT_LE(read, after);
  EXPECT_EQ(t[7], 0);
}

TEST(System, ServicesVkxLacks) {
  Program p;
  System s(p);
  uint16_t vec = p.vec(2);
  // Six calls give five words: fork reports and returns -1, but rdchk reports and ends the program
  // with 255, so neither its out() nor the halt is reached.
  p.icall(s.fini, {}).out().icall(s.kill, {1, 9}).out().icall(s.pipe, {Val::addr(vec)}).out();
  p.icall(s.wait, {Val::addr(vec)}).out().icall(s.fork, {}).out().icall(s.rdchk, {0}).out();
  p.halt();
  RunResult r = run(p.bytes());
  EXPECT_EQ(words(r.out), (std::vector<int>{0, -1, -1, -1, -1}));
  EXPECT_EQ(r.err, "SYSTEM.FORK: not implemented\nSYSTEM.RDCHK: not implemented\n");
  EXPECT_EQ(r.status, 255);
}

}  // namespace
}  // namespace vkx_test
