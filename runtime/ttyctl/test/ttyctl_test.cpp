// The host terminal library, driven through a script probe in tmux: the
// output rules, scrolling of row bands, the cursor, attributes and glyphs,
// key codes, and the terminal given back on every way out.
#include <signal.h>

#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <set>
#include <sstream>
#include <thread>

#include "tests/harness/harness.h"
#include "tests/tmux/tmux.h"

namespace {

using vek::test::Cursor;
using vek::test::read_file;
using vek::test::TempDir;
using vek::test::TmuxOptions;
using vek::test::TmuxSession;
using vek::test::write_file;

constexpr const char* kProbe = TTYCTL_PROBE;

// A script of calls run by the probe in a pane of its own, with the
// environment variables env.
class Probe {
 public:
  explicit Probe(const std::string& script, std::vector<std::string> env = {}, bool through_shell = false) {
    write_file(dir.file("script"), script);
    std::vector<std::string> argv{"/usr/bin/env"};
    argv.insert(argv.end(), env.begin(), env.end());
    argv.insert(argv.end(), {kProbe, "script", "log"});
    if (through_shell) {
      // The probe between two snapshots of the terminal modes, with its
      // standard input and output redirected.
      argv = {"/bin/sh", "-c",
              "stty -g > before; " + std::string(kProbe) +
                  " script log < /dev/null > out; stty -g > after; echo shell-done; sleep 30"};
    }
    TmuxOptions o;
    o.cwd = dir.path();
    session = std::make_unique<TmuxSession>(argv, o);
  }

  // The results logged so far, one "call result" a line, without the pid.
  std::vector<std::string> results() {
    std::istringstream in(read_file(dir.file("log")).value_or(""));
    std::vector<std::string> r;
    std::string line;
    std::getline(in, line);
    while (std::getline(in, line)) r.push_back(line);
    return r;
  }
  // Waits until n results are logged.
  bool wait_results(size_t n) {
    for (int i = 0; i < 500; ++i) {
      if (results().size() >= n) return true;
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return false;
  }
  int pid() {
    int p = -1;
    std::sscanf(read_file(dir.file("log")).value_or("").c_str(), "pid %d", &p);
    return p;
  }

  TempDir dir;
  std::unique_ptr<TmuxSession> session;
};

size_t lines_of(const std::string& script) {
  size_t n = 0;
  for (char c : script) n += c == '\n';
  return n;
}

struct OutputCase {
  const char* name;
  std::string script;             // after init and clear, before the final readc
  std::vector<std::string> rows;  // the first rows; the others stay blank
  Cursor cursor;                  // where readc shows the cursor
};

TEST(Output, RulesForControlCharactersWrappingAndBands) {
  const std::string x80(80, 'x'), z80(80, 'z');
  const std::string six = "writes r0\\r\\nr1\\r\\nr2\\r\\nr3\\r\\nr4\\r\\nr5\nmove 2 2\n";
  const OutputCase cases[] = {
      {"tab", "writes a\\tb\n", {"a       b"}, {9, 0}},
      {"tab from a stop", "move 8 0\nwrites \\tc\n", {"                c"}, {17, 0}},
      {"backspace", "writes abcde\\bX\nwrites \\r\\bY\n", {"YbcdX"}, {1, 0}},
      {"line feed keeps the column", "writes ab\\ncd\n", {"ab", "  cd"}, {4, 1}},
      {"wrap after the last column", "writes " + x80 + "\nwrites y\n", {x80, "y"}, {1, 1}},
      {"no scrolling at the last row",
       "move 0 24\nwrites " + z80 + "Q\n",
       {"", "", "", "", "", "", "", "", "", "", "", "", "", "", "", "", "", "", "", "", "", "", "", "", z80},
       {1, 24}},
      {"clreol", "writes abcdefgh\nmove 3 0\nclreol\n", {"abc"}, {3, 0}},
      {"init takes the cursor where it stands",
       "move 7 3\nfini\ninit\nwrites Z\n",
       {"", "", "", "       Z"},
       {8, 3}},
      {"clear", "writes junk\nmove 5 5\nclear\nwrites A\n", {"A"}, {1, 0}},
      {"scroll a band", six + "scroll 1 3\n", {"r0", "r2", "r3", "", "r4", "r5"}, {2, 2}},
      {"rscroll a band", six + "rscroll 1 3\n", {"r0", "", "r1", "r2", "r4", "r5"}, {2, 2}},
      {"scroll the whole screen", six + "scroll 0 24\n", {"r1", "r2", "r3", "r4", "r5"}, {2, 2}},
  };
  for (const OutputCase& c : cases) {
    SCOPED_TRACE(c.name);
    std::string script = "init\nclear\n" + c.script + "readc\n";
    Probe p(script);
    ASSERT_TRUE(p.wait_results(lines_of(script) - 1)) << p.session->log();
    ASSERT_TRUE(p.session->wait_for(""));
    std::vector<std::string> expected = c.rows;
    expected.resize(25);
    // The screen is up to date once readc waits: the cursor stands where
    // it belongs.
    for (int i = 0; i < 100 && p.session->cursor() != c.cursor; ++i)
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    EXPECT_EQ(p.session->cursor(), c.cursor);
    EXPECT_EQ(vek::test::joined(p.session->rows()), vek::test::joined(expected));
    p.session->keys({"x"});
    EXPECT_EQ(p.session->wait_exit(), 0);
  }
}

TEST(Keys, ReadcGivesPcCodes) {
  const struct {
    const char* key;
    int code;
  } keys[] = {
      {"Up", 256 + 0x48},   {"Down", 256 + 0x50}, {"Left", 256 + 0x4B},  {"Right", 256 + 0x4D},
      {"Home", 256 + 0x47}, {"End", 256 + 0x4F},  {"PPage", 256 + 0x49}, {"NPage", 256 + 0x51},
      {"IC", 256 + 0x52},   {"DC", 256 + 0x53},   {"F1", 256 + 0x3B},    {"F10", 256 + 0x44},
      {"F11", 256 + 0x85},  {"F12", 256 + 0x86},  {"BTab", 256 + 0x0F},  {"Escape", 27},
      {"Enter", 13},        {"Tab", 9},           {"BSpace", 8},         {"C-a", 1},
      {"a", 'a'},           {"Z", 'Z'},
  };
  std::string script = "init\n";
  for (size_t i = 0; i < std::size(keys); ++i) script += "readc\n";
  Probe p(script);
  ASSERT_TRUE(p.wait_results(1)) << p.session->log();
  for (size_t i = 0; i < std::size(keys); ++i) {
    SCOPED_TRACE(keys[i].key);
    // Each key on its own: an Escape must not run into the next key.
    p.session->keys({keys[i].key});
    ASSERT_TRUE(p.wait_results(i + 2));
    EXPECT_EQ(p.results()[i + 1], "readc " + std::to_string(keys[i].code));
  }
}

TEST(Keys, QueryLeavesTheKeyWaiting) {
  Probe p("init\nquery\nawait go\nquery\nquery\nreadc\nreadc\n");
  ASSERT_TRUE(p.wait_results(2)) << p.session->log();
  p.session->keys({"q"});
  write_file(p.dir.file("go"), "");
  ASSERT_TRUE(p.wait_results(5));
  p.session->keys({"r"});
  ASSERT_TRUE(p.wait_results(6));
  EXPECT_EQ(p.results(), (std::vector<std::string>{"init 0", "query 0", "query -1", "query -1", "readc 113",
                                                   "readc 114"}));
}

TEST(Attributes, ColoursIntensityAndReverseVideo) {
  const std::string script =
      "init\ncolors\ncolor 0x1e\nwrites Yel\ncolor 0x70\nwrites Inv\ncolor 0x07\nwrites N\nreadc\n";
  {
    Probe p(script);
    ASSERT_TRUE(p.wait_results(8)) << p.session->log();
    ASSERT_TRUE(p.session->wait_for("YelInvN"));
    std::string s = p.session->screen_with_attributes();
    EXPECT_TRUE(vek::test::shown_with(s, {"1", "33", "44"}, "Yel")) << vek::test::escaped(s);
    EXPECT_TRUE(vek::test::shown_with(s, {"30", "47"}, "Inv")) << vek::test::escaped(s);
    EXPECT_TRUE(vek::test::shown_with(s, {"37", "40"}, "N")) << vek::test::escaped(s);
    EXPECT_EQ(p.results()[1], "colors -1");
    p.session->keys({"x"});
  }
  {
    // A terminal without colours: a bright background shows in reverse.
    Probe p(script, {"TERM=vt100"});
    ASSERT_TRUE(p.wait_results(8)) << p.session->log();
    ASSERT_TRUE(p.session->wait_for("YelInvN"));
    std::string s = p.session->screen_with_attributes();
    EXPECT_TRUE(vek::test::shown_with(s, {"1"}, "Yel")) << vek::test::escaped(s);
    EXPECT_TRUE(vek::test::shown_with(s, {"7"}, "Inv")) << vek::test::escaped(s);
    EXPECT_EQ(p.results()[1], "colors 0");
    p.session->keys({"x"});
  }
}

TEST(Attributes, CodePageGlyphs) {
  const std::string script = "init\nwrites \\xDA\\xC4\\xBF\\x01\\xB3\nreadc\n";
  {
    Probe p(script, {"LC_ALL=C.UTF-8"});
    ASSERT_TRUE(p.wait_results(2)) << p.session->log();
    ASSERT_TRUE(p.session->wait_for("┌")) << vek::test::joined(p.session->rows());
    EXPECT_EQ(p.session->row(0), "┌─┐☺│");
    p.session->keys({"x"});
  }
  {
    // Without Unicode, lines come from the terminal's line-drawing set
    // (the letters l, q, k, x shown in that set); other glyphs are lost.
    Probe p(script, {"LC_ALL=C"});
    ASSERT_TRUE(p.wait_results(2)) << p.session->log();
    ASSERT_TRUE(p.session->wait_for("lqk?x")) << vek::test::joined(p.session->rows());
    std::string s = p.session->screen_with_attributes();
    EXPECT_TRUE(s.find("\033(0lqk") != std::string::npos || s.find("\016lqk") != std::string::npos)
        << vek::test::escaped(s);
    p.session->keys({"x"});
  }
}

TEST(NoTerminal, EveryProcedureAnswersMinusOne) {
  TempDir dir;
  write_file(dir.file("script"),
             "init\ncolumns\nlines\ncolors\ncolor 7\nmove 1 1\nwrites x\nwritec 65\nclear\nclreol\n"
             "scroll 0 3\nrscroll 0 3\nquery\nreadc\nmode 0\nfini\n");
  vek::test::RunOptions o;
  o.cwd = dir.path();
  o.timeout_seconds = 10;
  // A session of its own has no controlling terminal.
  auto r = vek::test::run({"/usr/bin/setsid", "-w", kProbe, "script", "log"}, {}, o);
  EXPECT_EQ(r.status, 0) << r.err;
  std::string log = read_file(dir.file("log")).value_or("");
  EXPECT_EQ(log.substr(log.find('\n') + 1),
            "init -1\ncolumns -1\nlines -1\ncolors -1\ncolor -1\nmove -1\nwrites -1\nwritec -1\n"
            "clear -1\nclreol -1\nscroll -1\nrscroll -1\nquery -1\nreadc -1\nmode -1\nfini -1\n");
}

struct ExitCase {
  const char* name;
  std::string script;
  bool kill;  // ended by SIGTERM while it waits for a key
};

TEST(Restore, EveryWayOutGivesTheTerminalBack) {
  const ExitCase cases[] = {
      {"end of main without fini", "init\nwrites drawn\n", false},
      {"restore then end", "init\nwrites drawn\nrestore\n", false},
      {"fault", "init\nwrites drawn\nmode 0\ncrash\n", false},
      {"signal", "init\nwrites drawn\nreadc\n", true},
  };
  for (const ExitCase& c : cases) {
    SCOPED_TRACE(c.name);
    Probe p(c.script, {}, true);
    if (c.kill) {
      ASSERT_TRUE(p.wait_results(2)) << p.session->log();
      ASSERT_TRUE(p.session->wait_for("drawn"));  // on the screen, although output is redirected
      kill(p.pid(), SIGTERM);
    }
    ASSERT_TRUE(p.session->wait_for("shell-done")) << vek::test::joined(p.session->rows());
    auto before = read_file(p.dir.file("before")), after = read_file(p.dir.file("after"));
    ASSERT_TRUE(before && after);
    EXPECT_EQ(*after, *before);
    // Full-screen mode is over: the shell's screen is back.
    EXPECT_EQ(vek::test::joined(p.session->rows()).find("drawn"), std::string::npos);
  }
}

}  // namespace
