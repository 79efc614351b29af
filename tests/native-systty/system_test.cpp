// system.x under DOSBox: VEK programs that use the system class, translated
// by vkcgexe and run in one DOSBox start (directories, status, handles,
// spawn of another of our programs, the clock, the limits of the library's
// buffers and what it does not support); and the programs whose semantics
// agree with vkx's System extension run under vkx as well, with the same
// output but for the lines where the two are known to differ.
#include <gtest/gtest.h>

#include <cstdlib>
#include <ctime>
#include <map>
#include <regex>
#include <set>
#include <sstream>
#include <vector>

#include "tests/dosbox/dosbox.h"
#include "tests/harness/harness.h"
#include "tests/native-systty/support.h"

namespace vek::systty {
namespace {

using test::escaped;

// dirs.vek, with the time lines taken out and the names sorted.
const char* const kDirs =
    "init 0\n"
    "getdir 64: -1\n"
    "mkdir 0 -1 0\n"
    "empty directory -1\n"
    "name . 1\nname .. 2\n"
    "end -1\n"
    "closedir 0\n"
    "name . 1\nname .. 2\nname A 1\nname BIG.DAT 7\nname LONGNAME.DAT 12\nname SUB 3\n"
    "end -1\n"
    "name . 1\nname .. 2\nname A 1\nname BIG. 4\nname LONG 4\nname SUB 3\n"
    "end -1\n"
    "missing -1 -1\n"
    "stat T/BIG.DAT 0 mode 3 size 4464 1 links 1\n"
    "stat T/A 0 mode 3 size 0 0 links 1\n"
    "stat T/SUB 0 mode 11\n"
    "stat NONE -1\n"
    "chdir 0\n"
    "getdir below the start: T/SUB -1\n"
    "chdir 0 -1\n"
    "rmdir -1 -1\n"
    "dup -1\n"
    "dup2 0 0\n"
    "in the file: redirected\n"
    "rmdir 0 0 0\n";
// vkx frees an exhausted directory's slot, so that closing it fails.
const std::map<std::string, std::string> kDirsUnderVkx = {{"closedir 0", "closedir -1"}};

// spawn.vek with the child (child.vek) behind it.
const char* const kSpawn =
    "child [a] [b]\n"
    "two: 42\n"
    "child\n"
    "none: 40\n"
    "child [x] [y] [*]\n"
    "a blank: 43\n"
    "mode 0: -1\n"
    "redirected: 42, the file: child [to] [file]\n"
    "missing: 255\n";
// vkx hands each string over as one argument, and a program that cannot be
// started is -1 there; natively DOS's EXEC fails with 255.
const std::map<std::string, std::string> kSpawnUnderVkx = {{"child [x] [y] [*]", "child [x y] [*]"},
                                                           {"a blank: 43", "a blank: 42"},
                                                           {"missing: 255", "missing: -1"}};

// dosonly.vek with tail.com, up to its last line; the listing of the root
// is checked on its own.
const std::string kDosOnly =
    "columns before init 80\n"
    "before init -1\n"
    "init 0\n"
    "name .\nname ..\nname LOWER.TXT\n"
    "end -1\n"
    "root\n"
    "open at once 32, the 33rd -1\n"
    "closedir 0, opendir takes its slot -1\n"
    "no handles: closedir -1 -1 -1 readdir -1 -1\n"
    "init 0, opendir -1\n"
    "size 0: 0 [xxx], size 1: 0 []\n"
    "opendir of 124 characters -1\n"
    "of 125 -1\n"
    "of 199 -1\n"
    "opendir after them -1\n"
    "tail a b: \x04 a b\r 0\n"
    "no tail: " +
    std::string("\0\r", 2) +
    " 0\n"
    "tail of 126: \x7E " +
    std::string(125, 't') +
    "\r 0\n"
    "tail of 127:  -1\n"
    "mode 2: \x04 two\r 0\n"
    "missing: 255\n"
    "getdir 1 [/]\n"
    "dup -1 dup2 -1\n"
    "kill -1 pipe -1 wait -1 fini 0\n";

// Lines replaced as `differences` says.
std::string replaced(const std::string& out, const std::map<std::string, std::string>& differences) {
  std::istringstream in(out);
  std::string result;
  for (std::string line; std::getline(in, line);) {
    auto d = differences.find(line);
    result += (d == differences.end() ? line : d->second) + "\n";
  }
  return result;
}

// The lines that begin with `tag` and a blank, taken out of out.
std::vector<std::string> take(std::string& out, const std::string& tag) {
  std::istringstream in(out);
  std::vector<std::string> taken;
  std::string rest;
  for (std::string line; std::getline(in, line);) {
    if (line.rfind(tag + " ", 0) == 0)
      taken.push_back(line.substr(tag.size() + 1));
    else
      rest += line + "\n";
  }
  out = rest;
  return taken;
}

// The broken-down time of t in the zone that DOSBox uses: started without
// TZ, it takes the system's own.
std::tm dos_local(std::time_t t) {
  const char* tz = std::getenv("TZ");
  std::string saved = tz ? tz : "";
  if (tz) ::unsetenv("TZ");
  ::tzset();
  std::tm tm{};
  ::localtime_r(&t, &tm);
  if (tz) ::setenv("TZ", saved.c_str(), 1);
  ::tzset();
  return tm;
}
std::tm host_local(std::time_t t) {
  std::tm tm{};
  ::localtime_r(&t, &tm);
  return tm;
}
std::tm utc(std::time_t t) {
  std::tm tm{};
  ::gmtime_r(&t, &tm);
  return tm;
}

// A time record's eight numbers: century, year, month, day, hour, minute,
// then the seconds (as `seconds` reads them from the seventh) and a last byte.
struct Clock {
  std::tm (*zone)(std::time_t);
  int (*seconds)(int byte6, int minute);
  int slack;  // seconds of rounding down the record may show
};
int plain(int byte6, int) { return byte6; }
// The low six bits of the DOS time word: the two-second count and the
// minute's lowest bit.
int dos_word(int byte6, int minute) { return (byte6 >> 5) == (minute & 1) ? (byte6 & 31) * 2 : -100; }

// Whether the record lies between before and after (with the slack) on the
// clock; `last` is what its eighth number may be.
void expect_time(const std::string& record, const Clock& clock, std::time_t before, std::time_t after,
                 int last_below) {
  SCOPED_TRACE(record);
  std::istringstream in(record);
  int f[8];
  for (int& v : f) ASSERT_TRUE(in >> v);
  std::tm tm{};
  tm.tm_year = f[0] * 100 + f[1] - 1900;
  tm.tm_mon = f[2] - 1;
  tm.tm_mday = f[3];
  tm.tm_hour = f[4];
  tm.tm_min = f[5];
  tm.tm_sec = clock.seconds(f[6], f[5]);
  ASSERT_GE(tm.tm_sec, 0) << "the seconds byte does not match the minute";
  std::tm lo = clock.zone(before - clock.slack - 2), hi = clock.zone(after + 2);
  const std::time_t t = ::timegm(&tm);
  EXPECT_GE(t, ::timegm(&lo));
  EXPECT_LE(t, ::timegm(&hi));
  EXPECT_GE(f[7], 0);
  EXPECT_LT(f[7], last_below);
}

// A DOS name as DOS gives it: upper case, 8.3, or . and ..
bool dos_name(const std::string& n) {
  static const std::regex form(R"(\.|\.\.|[A-Z0-9_$~!#%&'(){}@^`-]{1,8}(\.[A-Z0-9_$~!#%&'(){}@^`-]{1,3})?)");
  return std::regex_match(n, form);
}

class SystemNative : public DosboxTest {};

TEST_F(SystemNative, ProgramsUnderDosboxAndVkx) {
  test::TempDir dir;
  std::map<std::string, Built> built;
  for (const char* p : {"dirs", "spawn", "child", "dosonly"}) {
    built[p] = build(p, dir.path());
    ASSERT_TRUE(built[p].ok) << built[p].log;
  }
  const std::string tail = assemble("tail");
  ASSERT_FALSE(tail.empty());

  // P1 … P6 in C:\ of the DOSBox drive; spawn runs P3, dosonly P4.
  std::vector<dosbox::Program> batch = {
      program(built["dirs"].exe),
      program(built["spawn"].exe, "C:\\P3.EXE"),
      program(built["child"].exe, "direct run"),
      program(tail, "x", "COM"),
      program(built["dosonly"].exe, "C:\\P4.COM fork"),
      program(built["dosonly"].exe, "C:\\P4.COM rdchk"),
  };
  const std::time_t before = std::time(nullptr);
  auto ran = dosbox::run_batch(batch, {.timeout_seconds = 30});
  const std::time_t after = std::time(nullptr);
  ASSERT_TRUE(ran.ok()) << ran.failure;
  for (size_t i = 0; i < batch.size(); ++i) EXPECT_TRUE(ran.results[i].finished) << "P" << i + 1;

  const Clock dos_file{dos_local, dos_word, 2}, dos_clock{dos_local, plain, 0};
  {
    SCOPED_TRACE("dirs");
    std::string out = names_sorted(ran.results[0].out);
    auto stimes = take(out, "stime"), times = take(out, "time");
    EXPECT_EQ(out, kDirs);
    EXPECT_EQ(ran.results[0].status, 0);
    ASSERT_EQ(stimes.size(), 3u);
    for (const std::string& s : stimes) expect_time(s, dos_file, before, after, 1);
    ASSERT_EQ(times.size(), 1u);
    expect_time(times[0], dos_clock, before, after, 100);
  }
  {
    SCOPED_TRACE("spawn");
    EXPECT_EQ(ran.results[1].out, kSpawn);
    EXPECT_EQ(ran.results[1].status, 0);
    EXPECT_EQ(ran.results[2].out, "child [direct] [run]\n");
    EXPECT_EQ(ran.results[2].status, 42);
    EXPECT_EQ(escaped(ran.results[3].out), escaped("\x02 x\r"));
  }
  for (size_t i : {4u, 5u}) {
    SCOPED_TRACE(batch[i].args);
    std::string out = names_sorted(ran.results[i].out);
    // The root of the drive: the batch's own files, ".", "..", the
    // directory U, all in DOS's form.
    const std::string first = "root\n", after_last = "end -1\n";
    const size_t from = out.find(first) + first.size(), to = out.find(after_last, from);
    ASSERT_NE(to, std::string::npos) << escaped(out);
    std::set<std::string> names;
    std::istringstream listing(out.substr(from, to - from));
    for (std::string line; std::getline(listing, line);) {
      std::string n = line.substr(5);
      EXPECT_TRUE(dos_name(n)) << n;
      names.insert(n);
    }
    for (const char* n : {".", "..", "U", "P1.EXE", "P4.COM", "ZERO.COM", "RUN.BAT"})
      EXPECT_TRUE(names.count(n)) << n;
    out.erase(from, to + after_last.size() - from);
    const std::string last =
        i == 4 ? "SYSTEM.FORK: not implemented\r\n" : "SYSTEM.RDCHK: not implemented\r\n";
    EXPECT_EQ(out, names_sorted(kDosOnly + last));
    EXPECT_EQ(ran.results[i].status, 255);
  }

  // The same programs under vkx, in a directory of their own.
  test::TempDir cwd;
  test::RunOptions o;
  o.cwd = cwd.path();
  o.timeout_seconds = 20;
  {
    SCOPED_TRACE("dirs under vkx");
    const std::time_t start = std::time(nullptr);
    auto r = test::run({test::tool("vkx"), built["dirs"].vx}, {}, o);
    const std::time_t end = std::time(nullptr);
    std::string out = names_sorted(r.out);
    auto stimes = take(out, "stime"), times = take(out, "time");
    EXPECT_EQ(out, replaced(kDirs, kDirsUnderVkx));
    EXPECT_EQ(r.status, 0) << r.err;
    for (const std::string& s : stimes) expect_time(s, {host_local, plain, 1}, start, end, 1);
    ASSERT_EQ(times.size(), 1u);
    expect_time(times[0], {utc, plain, 0}, start, end, 1);
  }
  {
    SCOPED_TRACE("spawn under vkx");
    auto r = test::run({test::tool("vkx"), built["spawn"].vx, test::tool("vkx"), built["child"].vx}, {}, o);
    EXPECT_EQ(r.out, replaced(kSpawn, kSpawnUnderVkx));
    EXPECT_EQ(r.status, 0) << r.err;
  }
}

}  // namespace
}  // namespace vek::systty
