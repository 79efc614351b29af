// The TTYCtl extension in tmux: console output with wrapping and
// scrolling, bands, the saved cursor, the attribute rule of colour mode,
// keys, and the terminal given back on every way out of a run.
#include <signal.h>

#include <gtest/gtest.h>

#include <functional>
#include <set>

#include "vm/test/pane.h"
#include "vm/test/program.h"

namespace vkx_test {
namespace {

using vek::test::Cursor;

// Builds small programs that draw, ask for keys or end in some way, runs them, and compares their
// output words, screen, cursor and exit status with expected values. TtyCtl binds the extension's
// procedures to one Program, and the tests append calls to it before its bytes go to a Pane. The
// words a program puts out mark how far it has got, so a test can look at the screen while readc
// holds the program, then send a key to let it go on. The test without a terminal runs the program
// through setsid instead.
struct TtyCtl {
  explicit TtyCtl(Program& p)
      : clear(p.bind("ttyctl_clear", 0, 0)),
        clreol(p.bind("ttyctl_clreol", 0, 0)),
        color(p.bind("ttyctl_color", 1, 0)),
        colors(p.bind("ttyctl_colors", 0, 0)),
        columns(p.bind("ttyctl_columns", 0, 0)),
        fini(p.bind("ttyctl_fini", 0, 0)),
        init(p.bind("ttyctl_init", 0, 0)),
        lines(p.bind("ttyctl_lines", 0, 0)),
        mode(p.bind("ttyctl_mode", 1, 0)),
        move(p.bind("ttyctl_move", 2, 0)),
        query(p.bind("ttyctl_query", 0, 0)),
        readc(p.bind("ttyctl_readc", 0, 0)),
        rscroll(p.bind("ttyctl_rscroll", 2, 0)),
        scroll(p.bind("ttyctl_scroll", 2, 0)),
        writec(p.bind("ttyctl_writec", 1, 0)),
        writes(p.bind("ttyctl_writes", 1, 1)),
        p(p) {}
  // The answer of writes is popped so that repeated calls leave nothing on the stack; returning
  // the Program lets further calls be chained.
  Program& write(std::string_view s) { return p.icall(writes, {Val::addr(p.str(s))}).op(POP); }
  uint16_t clear, clreol, color, colors, columns, fini, init, lines, mode, move, query, readc, rscroll,
      scroll, writec, writes;
  // A reference, so the Program must outlive this object. The initialisers above use the
  // constructor's parameter p, which hides this member, so its being initialised last does no
  // harm.
  Program& p;
};

struct ConsoleCase {
  const char* name;
  // Some of these lambdas capture the test's locals by reference, so they must run before that
  // test returns.
  std::function<void(TtyCtl&)> draw;  // after init and clear
  std::vector<std::string> rows;      // the first rows; the others stay blank
  // Column first, then row, both counted from 0, the same order as the arguments of move.
  Cursor cursor;
};

TEST(TtyCtl, ConsoleOutputBandsAndTheSavedCursor) {
  const std::string x80(80, 'x'), z80(80, 'z');
  // Leaves r2zz in row 2 with the cursor after the zz, at column 4. The band cases nevertheless
  // expect {2, 2}, because scroll and rscroll put the cursor back where the last move set it.
  auto six = [](TtyCtl& t) {
    t.write("r0\r\nr1\r\nr2\r\nr3\r\nr4\r\nr5").icall(t.move, {2, 2});
    t.write("zz");
  };
  // The line feed in row 24 scrolls "top" off and lifts "last" to row 23. It keeps column 4, so
  // "next" starts there and ends at column 8.
  std::vector<std::string> bottom(25);
  bottom[23] = "last";
  bottom[24] = "    next";
  // The eightieth z wraps at once, without waiting for another character: the full row moves up to
  // 23 and the cursor lands at the start of a blank row 24.
  std::vector<std::string> wrapped(25);
  wrapped[23] = z80;
  // The control characters differ: CR and BS move without erasing, LF keeps the column, and a tab
  // takes one cell as a glyph. writec uses the low byte, so 0x141 shows as 0x41, an A.
  const ConsoleCase cases[] = {
      {"CR and LF", [](TtyCtl& t) { t.write("ab\rX\nY"); }, {"Xb", " Y"}, {2, 1}},
      {"BS", [](TtyCtl& t) { t.write("abc\b\bZ\r\bQ"); }, {"QZc"}, {1, 0}},
      {"tab is a glyph", [](TtyCtl& t) { t.write("a\tb"); }, {"a○b"}, {3, 0}},
      {"wrap", [&](TtyCtl& t) { t.write(x80 + "y"); }, {x80, "y"}, {1, 1}},
      {"LF on the last line scrolls",
       [](TtyCtl& t) {
         t.write("top").icall(t.move, {0, 24});
         t.write("last\nnext");
       },
       bottom,
       {8, 24}},
      {"wrap on the last line scrolls",
       [&](TtyCtl& t) {
         t.p.icall(t.move, {0, 24});
         t.write(z80);
       },
       wrapped,
       {0, 24}},
      {"writec",
       [](TtyCtl& t) { t.p.icall(t.writec, {'W'}).op(POP).icall(t.writec, {0x141}).op(POP); },
       {"WA"},
       {2, 0}},
      {"clreol",
       [](TtyCtl& t) {
         // Clearing starts at the cursor's own column: from column 3 the d goes too, and the
         // cursor stays.
         t.write("abcdefgh").icall(t.move, {3, 0}).icall(t.clreol, {});
       },
       {"abc"},
       {3, 0}},
      {"scroll a band",
       [&](TtyCtl& t) {
         six(t);
         // Both band limits are included: rows 1 to 3 move up, r1 is lost and row 3 becomes blank,
         // while r0, r4 and r5 stay.
         t.p.icall(t.scroll, {1, 3});
       },
       {"r0", "r2zz", "r3", "", "r4", "r5"},
       {2, 2}},
      {"rscroll a band",
       [&](TtyCtl& t) {
         six(t);
         // The other direction: r3 drops out at the bottom of the band and row 1 becomes blank.
         t.p.icall(t.rscroll, {1, 3});
       },
       {"r0", "", "r1", "r2zz", "r4", "r5"},
       {2, 2}},
      {"scroll the whole screen",
       [&](TtyCtl& t) {
         six(t);
         t.p.icall(t.scroll, {0, 24});
       },
       {"r1", "r2zz", "r3", "r4", "r5"},
       {2, 2}},
      {"a band outside the screen",
       [&](TtyCtl& t) {
         six(t);
         // Row 25 is one past the last, so no row moves, yet the cursor still returns to the saved
         // {2, 2}.
         t.p.icall(t.scroll, {3, 25});
       },
       {"r0", "r1", "r2zz", "r3", "r4", "r5"},
       {2, 2}},
      {"moves outside the screen are ignored",
       [](TtyCtl& t) {
         // Just the first move is valid; column 80, row 25 and column -1 each lie outside, so the
         // x lands at {5, 5}.
         t.p.icall(t.move, {5, 5}).icall(t.move, {80, 0}).icall(t.move, {0, 25}).icall(t.move, {-1, 3});
         t.write("x");
       },
       {"", "", "", "", "", "     x"},
       {6, 5}},
  };
  for (const ConsoleCase& c : cases) {
    SCOPED_TRACE(c.name);
    Program p;
    TtyCtl t(p);
    p.icall(t.init, {}).op(POP).icall(t.clear, {}).op(POP);
    c.draw(t);
    p.num(1).out();  // drawn
    // Waiting for a key keeps the drawing on the screen until the checks below are done.
    p.icall(t.readc, {}).op(POP).halt();
    Pane pane(p.bytes());
    ASSERT_EQ(pane.words_written(1).size(), 1u) << pane.session->log();
    EXPECT_TRUE(pane.cursor_at(c.cursor)) << pane.session->cursor().col << "," << pane.session->cursor().row;
    std::vector<std::string> expected = c.rows;
    expected.resize(25);
    EXPECT_EQ(vek::test::joined(pane.session->rows()), vek::test::joined(expected));
    pane.session->keys({"x"});
    EXPECT_EQ(pane.ended(), std::make_pair(0, true));
  }
}

TEST(TtyCtl, ColourModeFromAnsicolor) {
  const struct {
    // Written as arguments of the env command, where -u removes a variable.
    std::vector<std::string> env;
    int colors;
    // The high digit of an attribute is the background, the low one the foreground: 0x1E is bright
    // yellow (1, 33) on blue (44). Without colour it shows as black on grey.
    std::set<std::string> yellow_on_blue;  // how 0x1E shows
  } cases[] = {
      {{"-u", "ANSICOLOR"}, 0, {"30", "47"}},  {{"ANSICOLOR=NO"}, 0, {"30", "47"}},
      {{"ANSICOLOR=No"}, 0, {"30", "47"}},     {{"ANSICOLOR=no"}, 0, {"30", "47"}},
      {{"ANSICOLOR=y"}, 1, {"1", "33", "44"}}, {{"ANSICOLOR=nO"}, 1, {"1", "33", "44"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.env.back());
    Program p;
    TtyCtl t(p);
    // The first colors call comes before init and answers 0 even where colour is on; the one after
    // init gives the mode in force.
    p.icall(t.colors, {}).out().icall(t.init, {}).out().icall(t.colors, {}).out();
    p.icall(t.color, {0x1E}).out();
    t.write("Yb");
    p.icall(t.color, {0x07}).op(POP);
    t.write("Nm");
    p.icall(t.color, {0x74}).op(POP);  // red on grey
    t.write("Rg");
    p.icall(t.columns, {}).out().icall(t.lines, {}).out().icall(t.mode, {3}).out();
    // The screen outlasts fini: readc still waits here, and the text is checked after fini has
    // answered.
    p.icall(t.fini, {}).out().icall(t.readc, {}).op(POP).halt();
    Pane pane(p.bytes(), c.env);
    EXPECT_EQ(pane.words_written(8), (std::vector<int>{0, 0, c.colors, 0, 80, 25, 0, 0}));
    ASSERT_TRUE(pane.session->wait_for("YbNmRg"));
    std::string s = pane.session->screen_with_attributes();
    EXPECT_TRUE(vek::test::shown_with(s, c.yellow_on_blue, "Yb")) << vek::test::escaped(s);
    EXPECT_TRUE(vek::test::shown_with(s, {"37", "40"}, "Nm")) << vek::test::escaped(s);
    // 0x74 keeps its red foreground in colour mode alone; without colour it looks the same as
    // 0x1E.
    EXPECT_TRUE(vek::test::shown_with(
        s, c.colors ? std::set<std::string>{"31", "47"} : std::set<std::string>{"30", "47"}, "Rg"))
        << vek::test::escaped(s);
    pane.session->keys({"x"});
    EXPECT_EQ(pane.ended(), std::make_pair(0, true));
  }
}

TEST(TtyCtl, ReadcCodesAndQueryLeavesTheKey) {
  Program p;
  TtyCtl t(p);
  p.icall(t.init, {}).op(POP);
  t.write("ready");
  p.icall(t.query, {}).out();
  uint16_t wait = p.label();
  // Polls until query answers nonzero. Nothing is put out in the loop, so the word count stays at
  // 1 until the key arrives.
  p.op(CLAB, wait).icall(t.query, {}).op(BRF, wait);
  // A second query still answers -1 and readc then gets the q, which shows that query does not
  // take the key.
  p.icall(t.query, {}).out().icall(t.readc, {}).out();
  const char* keys[] = {"Up", "F1", "Escape", "a", "Home", "NPage", "Enter"};
  for (size_t i = 0; i < std::size(keys); ++i) p.icall(t.readc, {}).out();
  p.halt();
  Pane pane(p.bytes());
  ASSERT_TRUE(pane.session->wait_for("ready")) << pane.session->log();
  ASSERT_EQ(pane.words_written(1), std::vector<int>{0});
  pane.session->keys({"q"});
  ASSERT_EQ(pane.words_written(3).size(), 3u);
  // Each key is sent after the code of the one before is out. With three words already written,
  // key i brings the count to 4 + i.
  for (size_t i = 0; i < std::size(keys); ++i) {
    pane.session->keys({keys[i]});
    ASSERT_EQ(pane.words_written(4 + i).size(), 4 + i) << keys[i];
  }
  // Keys without a character answer 256 plus a code, so Up gives 256 + 72 = 328, while Escape, a
  // and Enter give 27, 97 and 13.
  EXPECT_EQ(pane.words_written(10),
            (std::vector<int>{0, -1, 'q', 256 + 72, 256 + 0x3B, 27, 'a', 256 + 0x47, 256 + 0x51, 13}));
  EXPECT_EQ(pane.ended(), std::make_pair(0, true));
}

TEST(TtyCtl, WithoutATerminalEveryProcedureAnswersMinusOne) {
  Program p;
  TtyCtl t(p);
  for (uint16_t id : {t.init, t.clear, t.clreol, t.colors, t.columns, t.lines, t.fini, t.query, t.readc})
    p.icall(id, {}).out();
  for (uint16_t id : {t.color, t.mode, t.writec}) p.icall(id, {65}).out();
  p.icall(t.move, {1, 1}).out().icall(t.scroll, {0, 3}).out().icall(t.rscroll, {0, 3}).out();
  // Status 4 shows that the program ran on to its own end after the refused calls.
  p.icall(t.writes, {Val::addr(p.str("x"))}).out().halt(4);
  TempDir dir;
  vek::test::write_file(dir.file("prog.vx"), p.bytes());
  RunOptions o;
  o.cwd = dir.path();
  // A session of its own has no controlling terminal.
  RunResult r = vek::test::run({"/usr/bin/setsid", "-w", vek::test::tool("vkx"), "prog.vx"}, {}, o);
  // Nine calls without arguments, three with one, then move, scroll, rscroll and writes: 9 + 3 + 4
  // = 16 answers.
  EXPECT_EQ(words(r.out), std::vector<int>(16, -1));
  EXPECT_EQ(r.err, "");
  EXPECT_EQ(r.status, 4);
}

TEST(TtyCtl, EveryWayOutGivesTheTerminalBack) {
  const struct {
    const char* name;
    // Appends the instructions that end the run, after the drawing and fini are already in the
    // program.
    std::function<void(Program&)> end;
    int status;
    const char* shown;  // on the shell's screen afterwards
  } cases[] = {
      {"HALT", [](Program& p) { p.halt(3); }, 3, ""},
      {"fault", [](Program& p) { p.num(1).num(0).op(DIV); }, 2, "VKX core fault: divide by zero"},
      {"extension exit", [](Program& p) { p.icall(p.bind("system_rdchk", 1, 0), {0}); }, 255,
       "SYSTEM.RDCHK: not implemented"},
      {"signal", [](Program& p) { p.icall(p.bind("ttyctl_readc", 0, 0), {}); }, 128 + SIGTERM, ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Program p;
    TtyCtl t(p);
    p.icall(t.init, {}).op(POP);
    t.write("drawn");
    p.icall(t.fini, {}).out();
    c.end(p);
    Pane pane(p.bytes());
    ASSERT_EQ(pane.words_written(1), std::vector<int>{0}) << pane.session->log();
    // The signal goes out once the drawing is visible, so it meets the program with its screen in
    // use. SIGTERM is 15, which makes the expected status 143.
    if (c.status == 128 + SIGTERM) {
      ASSERT_TRUE(pane.session->wait_for("drawn"));
      kill(pane.vkx_pid(), SIGTERM);
    }
    EXPECT_EQ(pane.ended(), std::make_pair(c.status, true));
    std::string screen = vek::test::joined(pane.session->rows());
    EXPECT_EQ(screen.find("drawn"), std::string::npos) << screen;
    EXPECT_NE(screen.find(c.shown), std::string::npos) << screen;
  }
}

}  // namespace
}  // namespace vkx_test
