// The tool frame: diagnostics lines, the exit policy, the option scanner.
#include <gtest/gtest.h>
#include <unistd.h>

#include <new>
#include <stdexcept>
#include <string>
#include <vector>

#include "runtime/core/diagnostics.h"
#include "runtime/core/options.h"
#include "runtime/core/tool_main.h"

namespace vek::core {
namespace {

// What a Diagnostics writes, read back through a pipe.
class Captured {
 public:
  // Diagnostics writes to a bare file descriptor, so a pipe stands in for the tool's output.
  Captured() { EXPECT_EQ(pipe(fds_), 0); }
  ~Captured() {
    ::close(fds_[0]);
    if (fds_[1] >= 0) ::close(fds_[1]);
  }
  int fd() const { return fds_[1]; }
  // Call this once, after the last message. Closing the write end is what lets the loop see end of
  // file; while it stayed open, the last read would block. Nothing drains the pipe earlier, so a
  // test's output must fit in its buffer.
  std::string text() {
    ::close(fds_[1]);
    // Tells the destructor that the write end is already closed.
    fds_[1] = -1;
    std::string s;
    char buf[4096];
    for (ssize_t n; (n = ::read(fds_[0], buf, sizeof buf)) > 0;) s.append(buf, static_cast<size_t>(n));
    return s;
  }

 private:
  int fds_[2] = {-1, -1};
};

TEST(Diagnostics, PlacesMessagesAndDetails) {
  Captured out;
  Diagnostics d("VKTRN: ", out.fd());
  // The braces hold the places, numbers or strings, each followed by a colon and a blank.
  d.error({"*m*", 12}, "undefined symbol", "x");
  d.error({"", 3}, "missing ')'");                 // an empty part is left out
  d.error({uint64_t{70000}}, "empty detail", "");  // an empty detail still counts
  d.note({int16_t{-5}}, "signed");
  d.line("Usage: tool");
  EXPECT_EQ(out.text(),
            "VKTRN: *m*: 12: undefined symbol: x\r\n"
            "VKTRN: 3: missing ')'\r\n"
            "VKTRN: 70000: empty detail: \r\n"
            "VKTRN: -5: signed\r\n"
            "Usage: tool\r\n");
  // Only the three error calls count; note and line leave the total alone.
  EXPECT_EQ(d.errors(), 3);
}

TEST(Diagnostics, FatalTerminatesAndTheLimitIsFatal) {
  Captured out;
  Diagnostics d("VS86: ", out.fd());
  // With a limit of 2, the second error still prints its own message, then the limit's message at
  // the same place, and then throws.
  d.terminating().error_limit(2, "too many errors");
  d.error({1}, "bad label");
  EXPECT_THROW(d.error({2}, "bad label"), Fatal);
  EXPECT_THROW(d.fatal({3}, "line too long"), Fatal);
  d.set_prefix("VKDPF(2): ");
  // Prints what fatal prints but returns to the caller, so no throw is expected here.
  d.report_fatal({9}, "out of space");
  EXPECT_EQ(out.text(),
            "VS86: 1: bad label\r\n"
            "VS86: 2: bad label\r\n"
            "VS86: 2: too many errors\r\nterminating.\r\n"
            "VS86: 3: line too long\r\nterminating.\r\n"
            "VKDPF(2): 9: out of space\r\nterminating.\r\n");
}

TEST(Diagnostics, ALongLineIsCutButKeepsItsEnd) {
  Captured out;
  Diagnostics d("P: ", out.fd());
  d.terminating();
  // The message alone exceeds the bounds checked below, so the cut must fall inside it and spare
  // the line end and the terminating line.
  d.report_fatal({}, std::string(9000, 'x'));
  std::string s = out.text();
  EXPECT_LT(s.size(), 8200u);
  EXPECT_GT(s.size(), 8000u);
  EXPECT_TRUE(s.ends_with("x\r\nterminating.\r\n")) << s.substr(s.size() - 20);
}

TEST(ToolMain, ExitStatusForEveryWayARunEnds) {
  Captured out;
  Diagnostics d("VKLD: ", out.fd());
  EXPECT_EQ(tool_main(d, [] { return 3; }), 3);
  // fatal has already written its message, so tool_main only turns the exception into status 1 and
  // prints nothing more.
  EXPECT_EQ(tool_main(d, [&]() -> int { d.fatal({7}, "cannot read input"); }), 1);
  EXPECT_EQ(tool_main(d, []() -> int { throw std::bad_alloc(); }), 1);
  EXPECT_EQ(tool_main(d, []() -> int { throw std::runtime_error("?"); }), 1);
  // One handler leaves by throwing Fatal, the other returns; the status is 1 either way.
  Failures own{.out_of_memory = [](Diagnostics& d) { d.fatal({0}, "out of memory"); },
               .internal_error = [](Diagnostics& d) { d.report_fatal({0}, "internal error"); }};
  EXPECT_EQ(tool_main(
                d, []() -> int { throw std::bad_alloc(); }, own),
            1);
  EXPECT_EQ(tool_main(
                d, []() -> int { throw 42; }, own),
            1);
  EXPECT_EQ(out.text(),
            "VKLD: 7: cannot read input\r\n"
            "VKLD: out of memory\r\n"
            "VKLD: internal error\r\n"
            "VKLD: 0: out of memory\r\n"
            "VKLD: 0: internal error\r\n");
}

// By default SIGPIPE would kill the process at the write. Under tool_main the write returns -1
// instead, and the run's own status 0 stands.
TEST(ToolMain, AClosedPipeIsAFailedWriteNotASignal) {
  int fds[2];
  ASSERT_EQ(pipe(fds), 0);
  ::close(fds[0]);
  Diagnostics d("T: ");
  long written = 0;
  EXPECT_EQ(tool_main(d,
                      [&] {
                        written = ::write(fds[1], "x", 1);
                        return 0;
                      }),
            0);
  EXPECT_EQ(written, -1);
  ::close(fds[1]);
}

constexpr Letter kLetters[] = {
    {'a'}, {'b'}, {'o', Takes::Value}, {'C', Takes::Words, 3}, {'d'}, {'m'},
};

struct Seen {
  std::vector<std::string> items;
  // The result is how many further characters of the same argument the callback used up: for -dmb,
  // d returns 1, so the scan goes on at b.
  int operator()(const Option& o) {
    std::string s(1, o.letter.letter);
    for (const char* v : o.values) s += std::string("=") + v;
    items.push_back(s);
    // -d takes a following m as its own, as vkmake's -dm does.
    if (o.letter.letter == 'd' && *o.rest == 'm') {
      items.back() += "m";
      return 1;
    }
    return 0;
  }
};

TEST(ScanOptions, LettersValuesAndWords) {
  struct Case {
    std::vector<const char*> args;
    Scan scan;
    // The index of the first argument left unscanned; in the failing cases it is that of the
    // option at fault.
    size_t next;
    std::vector<std::string> seen;
  };
  const Case cases[] = {
      {{"-ab", "file"}, Scan::Ok, 1, {"a", "b"}},
      {{"-aofile", "x"}, Scan::Ok, 1, {"a", "o=file"}},
      {{"-o", "file", "-b"}, Scan::Ok, 3, {"o=file", "b"}},
      {{"-Ca", "1", "2", "3"}, Scan::Ok, 4, {"C=1=2=3", "a"}},
      {{"-dmb"}, Scan::Ok, 1, {"dm", "b"}},
      {{"-db"}, Scan::Ok, 1, {"d", "b"}},
      {{"-az"}, Scan::Unknown, 0, {"a"}},
      {{"-o"}, Scan::Missing, 0, {}},
      {{"-C", "1", "2"}, Scan::Missing, 0, {}},
      {{"plain", "-a"}, Scan::Ok, 0, {}},
      {{}, Scan::Ok, 0, {}},
  };
  for (const Case& c : cases) {
    Seen seen;
    // No case expects 99, so a scan that leaves next unset fails.
    size_t next = 99;
    // Passed by reference, so that the items land in this seen and not in a copy.
    Scan r = scan_options(c.args, kLetters, std::ref(seen), next);
    SCOPED_TRACE(c.args.empty() ? "" : c.args[0]);
    EXPECT_EQ(r, c.scan);
    EXPECT_EQ(next, c.next);
    EXPECT_EQ(seen.items, c.seen);
  }
}

// A negative result from the callback ends the scan as Unknown, even for a letter in the table.
TEST(ScanOptions, TheToolCanRefuseALetter) {
  size_t next = 0;
  const char* args[] = {"-ab"};
  EXPECT_EQ(scan_options(
                args, kLetters, [](const Option& o) { return o.letter.letter == 'b' ? -1 : 0; }, next),
            Scan::Unknown);
}

// A directory given with -T wins over TMP, except that "." counts as none given; an unset or empty
// TMP yields ".".
TEST(TempDirectory, OptionThenTmpThenHere) {
  struct Case {
    std::vector<const char*> args;
    const char* tmp;  // null: unset
    const char* dir;
  };
  const Case cases[] = {
      {{"-T/var/x"}, "/t", "/var/x"},
      {{"-T", "/var/x"}, "/t", "/var/x"},
      {{"-T", "."}, "/t", "/t"},
      {{"-T"}, nullptr, "."},
      {{"-v"}, "/t", "/t"},
      {{}, "", "."},
      {{}, nullptr, "."},
  };
  for (const Case& c : cases) {
    if (c.tmp)
      setenv("TMP", c.tmp, 1);
    else
      unsetenv("TMP");
    EXPECT_EQ(temp_directory(c.args), c.dir);
  }
  // The environment belongs to the whole process, so the last case's TMP must not reach later
  // tests.
  unsetenv("TMP");
}

}  // namespace
}  // namespace vek::core
