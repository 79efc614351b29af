// ttyctl.x under DOSBox: VEK programs that use the ttyctl class, translated
// by vkcgexe and run in one DOSBox start. screen.com, run after a program,
// dumps what it left on the screen and where the hardware cursor stands;
// keys.com, run before one, puts keys into the BIOS keyboard buffer;
// vmode.com sets the video mode that init then finds. The keys program
// also runs under vkx, in tmux, with the same result.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <map>
#include <string>
#include <thread>
#include <vector>

#include "tests/dosbox/dosbox.h"
#include "tests/harness/harness.h"
#include "tests/native-systty/support.h"
#include "tests/tmux/tmux.h"

namespace vek::systty {
namespace {

using test::escaped;

struct Row {
  int row;
  std::string text, attrs;
};

// ttyscreen.vek's screen: the rows that are not blank in 1Eh, the clear's
// yellow on blue.
const std::vector<Row> kScreen = {
    {0, "01234567890123456789012345678901234567890123456789012345678901234567890123456789", "07*80"},
    {1, "a       b|", "07*10 1E*70"},  // the 80 wrapped here; a tab to column 8
    {2, "abcdX", "07*5 1E*75"},        // a backspace from column 5
    {3, "Y", "07*1 1E*79"},            // one at column 0 does nothing
    {4, "ab345", "07*5 1E*75"},        // CR
    {5, "  L", "1E*2 07*1 1E*77"},     // LF keeps the column
    {6, "red", "4F*3 1E*77"},
    {7, "to beZ", "70*80"},        // clreol from column 5; the cursor stays
    {10, "eleven", "07*6 1E*74"},  // scroll of 10 to 12
    {11, "twelve", "07*6 1E*74"},
    {12, "", "2F*80"},
    {13, "thirteen", "07*8 1E*72"},
    {15, "", "3F*80"},  // rscroll of 15 to 17
    {16, "fifteen", "07*7 1E*73"},
    {17, "sixteen", "07*7 1E*73"},
    {18, "eighteen", "07*8 1E*72"},
    {20, std::string(40, ' ') + "not synced", "1E*40 07*10 1E*30"},
    {23, std::string(77, ' ') + "xy", "1E*77 07*3"},             // a tab at the last column
    {24, "z" + std::string(77, ' ') + "ab", "07*1 1E*77 07*2"},  // c went below the screen
};

// ttykeys.vek after these keys, as keys.com and tmux name them.
const char* const kKeyWords = "011B 4800 1071 3B00 1C0D";
const char* const kKeyNames[] = {"Escape", "Up", "q", "F1", "Enter"};
const char* const kKeys =
    "key 27\n"   // Escape
    "key 328\n"  // cursor up: 256 + 48h
    "key 113\n"  // q
    "key 315\n"  // F1: 256 + 3Bh
    "key 13\n"   // Enter
    "query 0\n";

// The procedures that sync the cursor, each run after a move to 30, 8 and
// the write of "sync"; a move and a write follow, which leave it alone.
struct Sync {
  const char* name;
  const char* keys;  // put into the keyboard buffer first, or none
  std::string out;
  int col, row;
};
const Sync kSyncs[] = {
    {"clear", nullptr, "clear 0\n", 0, 0},
    {"fini", nullptr, "fini 0\n", 34, 8},
    {"mode", nullptr, "mode 0\n", 34, 8},
    {"query", "2267", "query -1\n", 34, 8},  // the key stays for the next
    {"readc", nullptr, "readc 103\n", 34, 8},
};

// What init finds in a video mode.
struct Mode {
  const char* vmode;  // vmode.com's arguments
  int mode, columns, lines;
  const char* out;
};
const Mode kModes[] = {
    {"7", 7, 80, 25, "columns 80 lines 25 colors 0\n"},  // monochrome, at B000h
    {"1", 1, 40, 25, "columns 40 lines 25 colors -1\n"},
    {"2", 2, 80, 25, "columns 80 lines 25 colors 0\n"},      // 80 columns of grey
    {"3 50", 3, 80, 50, "columns 80 lines 50 colors -1\n"},  // the rows from the BIOS
};

class TtyctlNative : public DosboxTest {};

TEST_F(TtyctlNative, ScreensAndKeysUnderDosbox) {
  test::TempDir dir;
  std::map<std::string, Built> built;
  for (const char* p : {"ttystart", "ttyscreen", "ttykeys", "ttysync", "ttymode"}) {
    built[p] = build(p, dir.path());
    ASSERT_TRUE(built[p].ok) << built[p].log;
  }
  const std::string screen = assemble("screen"), keys = assemble("keys"), vmode = assemble("vmode");
  ASSERT_FALSE(screen.empty() || keys.empty() || vmode.empty());

  std::vector<dosbox::Program> batch;
  auto add = [&](const std::string& image, const std::string& args = "", const char* ext = "EXE") {
    batch.push_back(program(image, args, ext));
    return batch.size() - 1;
  };
  auto dump = [&] { return add(screen, "", "COM"); };
  const size_t before = dump(), start = add(built["ttystart"].exe), after_start = dump();
  const size_t one = add(built["ttyscreen"].exe), one_screen = dump();
  const size_t filled = add(keys, kKeyWords, "COM"), read = add(built["ttykeys"].exe);
  std::vector<std::pair<size_t, size_t>> syncs, modes;
  for (const Sync& s : kSyncs) {
    if (s.keys) add(keys, s.keys, "COM");
    size_t run = add(built["ttysync"].exe, s.name);
    syncs.push_back({run, dump()});
  }
  for (const Mode& m : kModes) {
    add(vmode, m.vmode, "COM");
    size_t run = add(built["ttymode"].exe);
    modes.push_back({run, dump()});
  }
  add(vmode, "3", "COM");

  auto ran = dosbox::run_batch(batch, {.timeout_seconds = 30});
  ASSERT_TRUE(ran.ok()) << ran.failure;
  for (size_t i = 0; i < batch.size(); ++i) EXPECT_TRUE(ran.results[i].finished) << "P" << i + 1;
  auto screen_of = [&](size_t i) {
    auto s = Screen::parse(ran.results[i].out);
    EXPECT_TRUE(s) << "P" << i + 1 << " dumped no screen: " << escaped(ran.results[i].out);
    return s.value_or(Screen{});
  };

  {
    // Init takes the cursor where DOS left it; writing does not move the
    // hardware cursor.
    SCOPED_TRACE("ttystart");
    EXPECT_EQ(ran.results[start].out, "init 0\ncolumns 80 lines 25 colors -1\nwritec 344\n");
    Screen was = screen_of(before), now = screen_of(after_start);
    ASSERT_EQ(was.columns, 80);
    ASSERT_EQ(was.lines, 25);
    std::string cells = was.cells;
    size_t at = 2 * (was.row * was.columns + was.col);
    ASSERT_LT(at + 3, cells.size());
    cells.replace(at, 4, "X\x07Y\x07");
    EXPECT_TRUE(now.cells == cells) << "the screen after init and XY at " << was.col << ", " << was.row;
    EXPECT_EQ(now.col, was.col);
    EXPECT_EQ(now.row, was.row);
  }
  {
    SCOPED_TRACE("ttyscreen");
    EXPECT_EQ(ran.results[one].out, "columns 80 lines 25 colors -1\n");
    Screen s = screen_of(one_screen);
    ASSERT_EQ(s.lines, 25);
    size_t next = 0;
    for (int r = 0; r < s.lines; ++r) {
      SCOPED_TRACE("row " + std::to_string(r));
      Row want = next < kScreen.size() && kScreen[next].row == r ? kScreen[next++] : Row{r, "", "1E*80"};
      EXPECT_EQ(escaped(s.text(r)), escaped(want.text));
      EXPECT_EQ(s.attrs(r), want.attrs);
    }
    EXPECT_EQ(s.col, 0) << "only the clear synced the cursor";
    EXPECT_EQ(s.row, 0);
  }
  {
    SCOPED_TRACE("ttykeys");
    EXPECT_EQ(ran.results[filled].status, 5) << "keys stored";
    EXPECT_EQ(ran.results[read].out, kKeys);
  }
  for (size_t i = 0; i < syncs.size(); ++i) {
    const Sync& want = kSyncs[i];
    SCOPED_TRACE(want.name);
    EXPECT_EQ(ran.results[syncs[i].first].out, want.out);
    Screen s = screen_of(syncs[i].second);
    EXPECT_EQ(s.col, want.col);
    EXPECT_EQ(s.row, want.row);
    EXPECT_EQ(s.at(18, 60, 5), "after");
    EXPECT_EQ(s.at(8, 30, 4) == "sync", want.name != std::string("clear"));
  }
  for (size_t i = 0; i < modes.size(); ++i) {
    const Mode& want = kModes[i];
    SCOPED_TRACE(std::string("mode ") + want.vmode);
    EXPECT_EQ(ran.results[modes[i].first].out, want.out);
    Screen s = screen_of(modes[i].second);
    EXPECT_EQ(s.mode, want.mode);
    ASSERT_EQ(s.columns, want.columns);
    ASSERT_EQ(s.lines, want.lines);
    const std::string blank = "1E*" + std::to_string(want.columns);
    EXPECT_EQ(s.text(1), " M");
    EXPECT_EQ(s.attrs(1), "1E*1 07*1 1E*" + std::to_string(want.columns - 2));
    for (int r = 0; r < want.lines; ++r) {
      if (r == 1) continue;
      SCOPED_TRACE("row " + std::to_string(r));
      EXPECT_EQ(s.text(r), "");
      EXPECT_EQ(s.attrs(r), blank) << "the clear covers the whole screen";
    }
  }
}

// The same program under vkx reads the same codes from the terminal; each
// key is sent once the code of the one before has come, so that an Escape
// is not taken for the start of a sequence.
TEST(TtyctlUnderVkx, KeysGiveTheSameCodes) {
  test::TempDir dir;
  Built b = build("ttykeys", dir.path());
  ASSERT_TRUE(b.ok) << b.log;
  const std::string out = dir.file("keys.out");
  test::TmuxOptions o;
  o.cwd = dir.path();
  test::TmuxSession pane({"/bin/sh", "-c", "exec \"$0\" \"$1\" > \"$2\"", test::tool("vkx"), b.vx, out}, o);
  ASSERT_TRUE(pane.started()) << pane.log();
  ASSERT_TRUE(pane.wait_for("keys")) << pane.log();
  auto lines = [&] {
    std::string text = test::read_file(out).value_or("");
    return static_cast<int>(std::count(text.begin(), text.end(), '\n'));
  };
  for (int i = 0; i < static_cast<int>(std::size(kKeyNames)); ++i) {
    pane.keys({kKeyNames[i]});
    for (int tries = 0; lines() <= i && tries < 500; ++tries)
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    ASSERT_GT(lines(), i) << "no code for " << kKeyNames[i] << "\n" << pane.log();
  }
  EXPECT_EQ(pane.wait_exit(), 0) << pane.log();
  EXPECT_EQ(test::read_file(out).value_or(""), kKeys);
}

}  // namespace
}  // namespace vek::systty
