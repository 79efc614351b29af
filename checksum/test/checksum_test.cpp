// vksum on files in a fresh directory: list lines, the reports of -c and
// -u, the digest of standard input, how input lines are taken, the command
// line, and a standard output that refuses the list.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <string>
#include <vector>

#include "tests/harness/harness.h"
#include "checksum/test/reference.h"

namespace {

using vek::checksum::test::reference_sum;
using vek::checksum::test::sample;
using vek::test::RunResult;

std::string hex16(uint64_t state) {
  char buf[17];
  std::snprintf(buf, sizeof buf, "%016llX", static_cast<unsigned long long>(state));
  return buf;
}

// The list line that the slow way gives for data.
std::string line_for(const std::string& data, const std::string& name) {
  auto s = reference_sum(data);
  char counts[16];
  std::snprintf(counts, sizeof counts, " %04X %04X ", s.blocks, s.last);
  return hex16(s.state) + counts + name + "\n";
}

std::string msg(const std::string& text) { return "VKSUM: " + text + "\r\n"; }

const std::string kUsage =
    "Usage: vksum [-cdmu]\r\n"
    "-c - check checksums for files listed in sysin\r\n"
    "-d - create digest for data in sysin\r\n"
    "-m - make checksums for files listed in sysin\r\n"
    "-u - update checksums of files listed in sysin\r\n";

class Vksum : public ::testing::Test {
 protected:
  void SetUp() override {
    for (const auto& [name, data] : files_) vek::test::write_file(dir_.file(name), data);
    mkdir(dir_.file("sub").c_str(), 0755);
  }

  RunResult vksum(std::vector<std::string> args, std::string_view input) {
    args.insert(args.begin(), vek::test::tool("vksum"));
    vek::test::RunOptions o;
    o.cwd = dir_.path();
    auto r = vek::test::run(args, input, o);
    EXPECT_FALSE(r.timed_out);
    EXPECT_FALSE(r.signaled);
    return r;
  }

  void expect(const char* what, std::vector<std::string> args, std::string_view input, const std::string& out,
              const std::string& err, int status = 0) {
    auto r = vksum(std::move(args), input);
    EXPECT_EQ(r.out, out) << what << "\n" << vek::test::escaped(r.out);
    EXPECT_EQ(r.err, err) << what << "\n" << vek::test::escaped(r.err);
    EXPECT_EQ(r.status, status) << what;
  }

  std::string line(const std::string& name) { return line_for(data(name), name); }
  const std::string& data(const std::string& name) {
    for (const auto& f : files_)
      if (f.first == name) return f.second;
    throw std::out_of_range(name);
  }

  vek::test::TempDir dir_;
  const std::vector<std::pair<std::string, std::string>> files_ = {
      {"empty", ""},
      {"one", "\x01"},
      {"ff", "\xFF\xFF"},
      {"b100", sample(100)},
      {"b100z", sample(100) + std::string(1, '\0')},
      {"b512", sample(512)},
      {"b513", sample(513)},
      {"two words", sample(2000, 3)},
  };
};

TEST_F(Vksum, MakeWritesOneLinePerFile) {
  struct Case {
    const char* name;
    std::string line;  // empty: from the slow way, with the counts checked below
    const char* counts;
  } cases[] = {
      {"empty", "0000000000000000 0001 0000 empty\n", nullptr},
      {"one", "0000000000000002 0001 0001 one\n", nullptr},
      {"ff", "00000000000005FA 0001 0002 ff\n", nullptr},
      {"b100", "", " 0001 0064 "},
      {"b100z", "", " 0001 0065 "},
      {"b512", "", " 0002 0000 "},
      {"b513", "", " 0002 0001 "},
      {"two words", "", " 0004 01D0 "},
  };
  for (const Case& c : cases) {
    const std::string want = c.line.empty() ? line(c.name) : c.line;
    if (c.counts) {
      EXPECT_EQ(want.substr(16, 11), c.counts) << c.name;
    }
    expect(c.name, {"-m"}, std::string(c.name) + "\n", want, "");
  }
  // A zero byte more leaves the checksum and adds one to the last count.
  EXPECT_EQ(line("b100").substr(0, 16), line("b100z").substr(0, 16));
}

TEST_F(Vksum, MakeSkipsFilesItCannotRead) {
  // The list goes on with the files it could read; its status tells that
  // it is not whole.
  expect("missing file and directory among readable ones", {"-m"}, "one\nnope\nsub\nff\n",
         line("one") + line("ff"), msg("could not open: nope") + msg("could not open: sub"), 1);
  if (access("/proc/self/mem", R_OK) == 0)
    expect("opens but cannot be read", {"-m"}, "/proc/self/mem\none\n", line("one"),
           msg("file read error: /proc/self/mem"), 1);
}

TEST_F(Vksum, CheckReportsEachKindOfDifference) {
  std::string b100 = line("b100");
  b100[15] = b100[15] == '0' ? '1' : '0';
  struct Case {
    const char* what;
    std::string list;
    std::string err;  // any report makes the status 1
  } cases[] = {
      {"matching entries, one with CR LF", line("b512") + line("empty").insert(32, "\r"), ""},
      {"last-block count", "0000000000000002 0001 0002 one\n", msg("file size mismatch: one")},
      {"block count", "0000000000000002 0002 0001 one\n", msg("file size mismatch: one")},
      {"size before checksum", "FFFFFFFFFFFFFFFF 0001 0002 one\n", msg("file size mismatch: one")},
      {"checksum", b100, msg("invalid checksum: b100")},
      {"missing file", "0000000000000000 0001 0000 nope\n", msg("could not open: nope")},
      {"name with a blank", line("two words"), ""},
      // The first would read back as the right checksum with a digit lost,
      // the second as a wrong one: both are damage to the list.
      {"15 digits", "000000000000002 0001 0001 one\n", msg("corrupt checksum entry")},
      {"15 digits, another", "0000000000005FA 0001 0002 ff\n", msg("corrupt checksum entry")},
      {"17 digits", "00000000000000020 0001 0001 one\n", msg("corrupt checksum entry")},
      {"lower-case digits", "00000000000005fa 0001 0002 ff\n", msg("corrupt checksum entry")},
      {"no name", "0000000000000000 0001 0000 \n", msg("corrupt checksum entry")},
      {"no counts", "0000000000000002 one\n", msg("corrupt checksum entry")},
      {"empty line", "\n", msg("corrupt checksum entry")},
  };
  for (const Case& c : cases) expect(c.what, {"-c"}, c.list, "", c.err, c.err.empty() ? 0 : 1);

  // All in one list: every line is reported in order and the run goes on.
  std::string list, err;
  for (const Case& c : cases) list += c.list, err += c.err;
  expect("one list", {"-c"}, list, "", err, 1);
  // The last line needs no LF.
  expect("last line without LF", {"-c"}, line("one") + "0000000000000002 0001 0002 one", "",
         msg("file size mismatch: one"), 1);
}

TEST_F(Vksum, UpdateRewritesTheListItCouldCheck) {
  const std::string unchanged = line("empty") + line("b513") + line("two words") + line("b100z");
  expect("unchanged list", {"-u"}, unchanged, unchanged, "");

  std::string b100 = line("b100");
  b100[0] = b100[0] == 'F' ? 'E' : 'F';
  // Entries brought up to date are no failure; a last line needs no LF.
  expect("updated entries", {"-u"}, "0000000000000000 0001 0000 b512\n" + b100.substr(0, b100.size() - 1),
         line("b512") + line("b100"), msg("updating: b512") + msg("updating: b100"));
  // Entries it had to leave out are.
  expect("changed list", {"-u"},
         line("one") + "0000000000000000 0001 0000 b512\n" + b100 + "00000000000005FA 0001 0002\n" +
             "0000000000000000 0001 0000 gone\n" + "0000000000000002 0001 0000 one\n",
         line("one") + line("b512") + line("b100") + line("one"),
         msg("updating: b512") + msg("updating: b100") + msg("corrupt checksum entry") +
             msg("could not open: gone") + msg("updating: one"),
         1);
}

TEST_F(Vksum, DigestOfStandardInput) {
  const std::string big = sample(300000, 11);
  struct Case {
    const char* what;
    std::string input, out;
  } cases[] = {
      {"nothing", "", "0000000000000000\n"},
      {"one byte", "\x01", "0000000000000002\n"},
      {"a file's bytes", data("b513"), line("b513").substr(0, 16) + "\n"},
      {"more than a pipe holds", big, hex16(reference_sum(big).state) + "\n"},
  };
  for (const Case& c : cases) expect(c.what, {"-d"}, c.input, c.out, "");

  auto r = vek::test::run({"/bin/sh", "-c", "exec \"$0\" -d 0>/dev/null", vek::test::tool("vksum")});
  EXPECT_EQ(r.out, "");
  EXPECT_EQ(r.err, msg("file read error")) << "standard input open only for writing";
  EXPECT_EQ(r.status, 1);
  for (const char* mode : {"-m", "-c", "-u"}) {
    r = vek::test::run({"/bin/sh", "-c", "exec \"$0\" \"$1\" 0>/dev/null", vek::test::tool("vksum"), mode});
    EXPECT_EQ(r.out, "") << mode;
    EXPECT_EQ(r.err, msg("file read error")) << mode;
    EXPECT_EQ(r.status, 1) << mode;
  }
}

TEST_F(Vksum, InputLines) {
  const std::string a254(254, 'a');
  vek::test::write_file(dir_.file(a254), "\x01");
  struct Case {
    const char* what;
    std::string input, out, err;
  } cases[] = {
      {"CR dropped anywhere", "o\rne\r\n", line("one"), ""},
      {"last line without LF", "one\nff", line("one") + line("ff"), ""},
      {"last line without LF, after CR", "one\r\nff\r", line("one") + line("ff"), ""},
      {"no lines", "", "", ""},
      {"empty line", "\n", "", msg("could not open: ")},
      {"longest line", a254 + "\n", line_for("\x01", a254), ""},
      // 255 characters at most: the rest of a longer line is a line of its
      // own, and each piece loses its last character.
      {"longer line", a254 + "xone\n", line_for("\x01", a254) + line("one"), ""},
  };
  for (const Case& c : cases) expect(c.what, {"-m"}, c.input, c.out, c.err, c.err.empty() ? 0 : 1);
}

TEST_F(Vksum, CommandLine) {
  const std::string bad = "0000000000000003 0001 0001 one\n";
  const std::string digest = hex16(reference_sum(bad).state) + "\n";
  struct Case {
    const char* what;
    std::vector<std::string> args;
    std::string out, err;
    int status;
  } cases[] = {
      {"check by default", {}, "", msg("invalid checksum: one"), 1},
      {"a lone dash", {"-"}, "", msg("invalid checksum: one"), 1},
      {"the last mode wins", {"-m", "-d"}, digest, "", 0},
      {"letters together", {"-dm"}, "", msg("could not open: " + bad.substr(0, bad.size() - 1)), 1},
      {"a word ends the options", {"-d", "file", "-x"}, digest, "", 0},
      {"unknown letter", {"-x"}, "", kUsage, 1},
      {"upper case", {"-C"}, "", kUsage, 1},
      {"unknown after a mode", {"-dq"}, "", kUsage, 1},
  };
  for (const Case& c : cases) expect(c.what, c.args, bad, c.out, c.err, c.status);
}

TEST_F(Vksum, RefusedOutputIsAnError) {
  // A closed pipe is refused output like a full disk, not a signal.
  for (vek::test::Output output : vek::test::kRefusingOutputs) {
    const std::pair<const char*, std::string> runs[] = {
        {"-d", "one\n"}, {"-m", "one\n"}, {"-u", line("one")}};
    for (const auto& [mode, input] : runs) {
      vek::test::RunOptions o;
      o.cwd = dir_.path();
      o.output = output;
      auto r = vek::test::run({vek::test::tool("vksum"), mode}, input, o);
      const std::string what =
          std::string(mode) + (output == vek::test::Output::FullDisk ? " full" : " gone");
      EXPECT_FALSE(r.signaled) << what;
      EXPECT_EQ(r.err, msg("file write error")) << what;
      EXPECT_EQ(r.status, 1) << what;
    }
  }
}

}  // namespace
