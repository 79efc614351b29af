// The widgets on an in-memory terminal: the menu, the line editor, forms,
// the colour picker and the message line.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <tuple>
#include <vector>

#include "setup/color_picker.h"
#include "setup/form.h"
#include "setup/line_editor.h"
#include "setup/test/memory_terminal.h"
#include "setup/menu.h"
#include "setup/messages.h"
#include "setup/session.h"

namespace vek::setup {
namespace {

using test::MemoryTerminal;
using namespace keys;

// Drives each widget with a scripted queue of keys and checks the value it returns, the keys it
// leaves unread and the characters and attributes on the screen. Keys are queued before the widget
// is called, because the call runs until a key or a refusal ends it. To see the screen in the
// middle of a call, a test installs the terminal's key hook, which stores a snapshot at each read.
// Snapshot i is therefore the screen after the first i keys have taken effect, and snapshot 0 is
// the first drawing. Checks made on the terminal after the call see what the widget left behind.
constexpr MenuEntry kFive[] = {
    {'a', "Alpha"}, {'b', "Beta"}, {'c', "Gamma"}, {'d', "Delta"}, {'e', "Epsilon"}};

// Each test gets a fresh terminal and screen, so keys and drawings don't carry over between tests,
// though they do between calls within one test. The terminal must be declared before the screen,
// which is built on it.
struct Widgets : ::testing::Test {
  MemoryTerminal t;
  Screen s{t, 80, 25};
  // Snapshots of the screen, one per key read.
  std::vector<std::vector<std::string>> seen;
  // Holds one entry per key read, 80 attributes each, and runs parallel to the text snapshots as
  // long as both are cleared together.
  std::vector<std::vector<uint8_t>> seen_attr;  // of row `watch`
  int watch = 0;

  // Installs the hook, so it must run before the widget is called. The watched row is looked up at
  // each key read, not when the hook is installed. Setting another hook later replaces this one.
  void record() {
    t.on_key = [this](const MemoryTerminal& m) {
      seen.push_back(m.rows());
      std::vector<uint8_t> a;
      for (int c = 0; c < 80; ++c) a.push_back(m.attr(c, watch));
      seen_attr.push_back(a);
    };
  }
};

// ---- Menu ------------------------------------------------------------------

TEST_F(Widgets, MenuKeys) {
  // The result is an index into the five entries or kNoChoice. For example, Ctrl-P twice goes from
  // 0 to 4 by wrapping and then to 3, where cursor right takes it like Enter.
  struct Case {
    const char* what;
    std::vector<int> keys;
    int result;
  } cases[] = {
      {"Enter takes the selection", {kEnter}, 0},
      {"down twice", {kDown, kCtrlN, kEnter}, 2},
      {"up from the first wraps to the last", {kUp, kEnter}, 4},
      {"down from the last wraps to the first", {kDown, kDown, kDown, kDown, kDown, kEnter}, 0},
      {"Ctrl-P is up", {kCtrlP, kCtrlP, kRight}, 3},
      {"a hotkey chooses at once", {'c'}, 2},
      {"a hotkey must match exactly", {'D', 'd'}, 3},
      {"Escape", {kEscape}, kNoChoice},
      {"cursor left", {kDown, kLeft}, kNoChoice},
      {"other keys are ignored", {'z', 256 + 0x3B, kTab, kEnter}, 0},
  };
  // The cases share one terminal, so a menu that ended too early would leave its keys to the next
  // case. The check for an empty queue names the case where that happens.
  for (const auto& c : cases) {
    for (int k : c.keys) t.keys({k});
    EXPECT_EQ(menu(s, 10, 3, 0, 0, kOwnColors, kOwnFrame, kFive), c.result) << c.what;
    EXPECT_EQ(t.keys_left(), 0u) << c.what;
  }
}

// The box is as wide as the longest entry plus a blank and a frame character on each side: 7 + 2 +
// 2 = 11 columns, 10 to 20. Its five entries take rows 4 to 8 between the frame rows 3 and 9. The
// menu doesn't erase itself on Escape, so the box can be read after the call.
TEST_F(Widgets, MenuBoxAndSelection) {
  t.keys({kDown, kEscape});
  menu(s, 10, 3, 0, 0, kOwnColors, kOwnFrame, kFive);
  EXPECT_EQ(t.text(10, 3, 12), "+---------+ ");
  EXPECT_EQ(t.text(10, 4, 12), "| Alpha   | ");
  EXPECT_EQ(t.text(10, 5, 12), "| Beta    | ");
  EXPECT_EQ(t.text(10, 8, 12), "| Epsilon | ");
  EXPECT_EQ(t.text(10, 9, 12), "+---------+ ");
  EXPECT_EQ(t.attr(12, 4), 0x07);
  EXPECT_EQ(t.attr(11, 5), 0x70);  // the bar covers the line inside the frame
  EXPECT_EQ(t.attr(18, 5), 0x70);
  EXPECT_EQ(t.attr(20, 5), 0x07);
}

// The argument after the starting entry is the number of entries shown at once, and 0 shows all of
// them. With 3, the entries take rows 4 to 6 and the frame closes on row 7.
TEST_F(Widgets, MenuWindowScrollsAndWraps) {
  auto window = [&] { return t.text(12, 4, 7) + "," + t.text(12, 5, 7) + "," + t.text(12, 6, 7); };
  // Column 12 is the first text column, so the attribute there tells which entry has the bar. -1
  // means that no visible entry has it.
  auto bar_row = [&] {
    for (int r = 4; r < 7; ++r)
      if (t.attr(12, r) == 0x70) return r;
    return -1;
  };
  t.keys({kUp, kEscape});
  menu(s, 10, 3, 0, 3, kOwnColors, kOwnFrame, kFive);
  EXPECT_EQ(window(), "Gamma  ,Delta  ,Epsilon");  // the last page
  EXPECT_EQ(bar_row(), 6);
  EXPECT_EQ(t.text(10, 7, 11), "+---------+");

  t.keys({kDown, kEscape});
  menu(s, 10, 3, 4, 3, kOwnColors, kOwnFrame, kFive);
  EXPECT_EQ(window(), "Alpha  ,Beta   ,Gamma  ");  // back to the top
  EXPECT_EQ(bar_row(), 4);

  // From entry 0, two steps take the bar to the bottom row. The third selects entry 3, so the
  // window moves from entries 0-2 to 1-3 while the bar stays on row 6.
  t.keys({kDown, kDown, kDown, kEscape});
  menu(s, 10, 3, 0, 3, kOwnColors, kOwnFrame, kFive);
  EXPECT_EQ(window(), "Beta   ,Gamma  ,Delta  ");  // one line at a time
  EXPECT_EQ(bar_row(), 6);
}

TEST_F(Widgets, MenuTooWideIsNotShown) {
  std::string wide(80, 'w');
  const MenuEntry entries[] = {{'a', "ok"}, {'b', wide.c_str()}};
  t.keys({kEnter});
  EXPECT_EQ(menu(s, 0, 0, 0, 0, kOwnColors, kOwnFrame, entries), kMenuTooWide);
  // The refusal comes before any key is read or anything is drawn.
  EXPECT_EQ(t.keys_left(), 1u);
  EXPECT_EQ(t.row(0), std::string(80, ' '));
  wide.pop_back();  // 79 characters still fit
  // The Enter that the refused call left in the queue answers this one and takes entry 0.
  EXPECT_EQ(menu(s, 0, 0, 0, 0, kOwnColors, kOwnFrame, entries), 0);
}

TEST_F(Widgets, MenuDescriptionsOnTheLastRow) {
  const char* const about[] = {"first", "second", "third", "fourth", "fifth"};
  // The last of 25 rows, counted from 0. It has to be set before the keys are read.
  watch = 24;
  record();
  t.keys({kDown, kEscape});
  menu(s, 10, 3, 0, 0, kOwnColors, kOwnFrame, kFive, about);
  ASSERT_EQ(seen.size(), 2u);
  EXPECT_EQ(seen[0][24], "first" + std::string(75, ' '));
  // The description is padded to the full 80 columns, so nothing of a longer one before it could
  // remain.
  EXPECT_EQ(seen[1][24], "second" + std::string(74, ' '));
  EXPECT_EQ(seen_attr[1][79], 0x07);
}

// ---- Line editor -----------------------------------------------------------

TEST_F(Widgets, LineEditorKeys) {
  // Keys that end the edit and are returned to the caller. Enter isn't in the list and still ends
  // it.
  const std::vector<int> exits = {kTab, kDown, kUp, kEscape};
  // The size counts the terminating NUL, so 4 leaves room for three characters. In "Home and End"
  // the text grows from abc to xabc, xabcy, wxabcy and wxabcyv. Ctrl-N and Ctrl-P move right and
  // left here, while in the menu they move down and up. After Ctrl-V even an exit key such as
  // cursor up is swallowed without ending the edit.
  struct Case {
    const char* what;
    const char* start;
    int size;
    std::vector<int> keys;
    std::string text;
    int result;
  } cases[] = {
      {"typing first replaces the text", "abc", 20, {'x', kEnter}, "x", kEnter},
      {"a cursor key first keeps it", "abc", 20, {kLeft, 'x', kEnter}, "abxc", kEnter},
      {"Enter at once keeps it", "abc", 20, {kEnter}, "abc", kEnter},
      {"size 2 takes one character", "", 2, {'a', 'b', kEnter}, "a", kEnter},
      {"a longer text than the size stays", "15", 2, {kLeft, '3', kEnter}, "15", kEnter},
      {"backspace", "abc", 20, {kBackspace, 127, kEnter}, "a", kEnter},
      {"backspace at the start", "abc", 20, {kHome, kBackspace, kEnter}, "abc", kEnter},
      {"delete under the cursor", "abc", 20, {kHome, kDelete, kCtrlD, kEnter}, "c", kEnter},
      {"delete at the end", "abc", 20, {kDelete, kEnter}, "abc", kEnter},
      {"Ctrl-U empties", "abc", 20, {kCtrlU, 'z', kEnter}, "z", kEnter},
      {"Home and End",
       "abc",
       20,
       {kCtrlA, 'x', kCtrlE, 'y', kHome, 'w', kEnd, 'v', kEnter},
       "wxabcyv",
       kEnter},
      {"right and left", "abc", 20, {kHome, kRight, kCtrlN, kCtrlP, 'x', kEnter}, "axbc", kEnter},
      {"right stops at the end", "ab", 20, {kRight, kRight, 'c', kEnter}, "abc", kEnter},
      {"Ctrl-V takes a key literally", "", 20, {kCtrlV, 1, kCtrlV, kEscape, kEnter}, "\x01\x1b", kEnter},
      {"Ctrl-V replaces the default too", "abc", 20, {kCtrlV, 'q', kEnter}, "q", kEnter},
      {"Ctrl-V takes no NUL or extended key", "", 20, {kCtrlV, 0, kCtrlV, kUp, 'a', kEnter}, "a", kEnter},
      {"characters up to 255", "", 20, {0xE9, 0xFF, kEnter}, "\xE9\xFF", kEnter},
      {"other keys are ignored", "ab", 20, {256 + 0x3B, 3, kEnter}, "ab", kEnter},
      {"an exit key ends editing", "ab", 20, {'c', kDown}, "c", kDown},
      {"Tab is an exit key here", "ab", 20, {kTab}, "ab", kTab},
      {"Escape ends with the text as edited", "ab", 20, {kEnd, 'c', kEscape}, "abc", kEscape},
      {"the buffer holds size - 1", "", 4, {'a', 'b', 'c', 'd', kEnter}, "abc", kEnter},
  };
  // The buffer is filled anew for each case, since the editor changes it in place. It is larger
  // than any size in the table, so the case with a text longer than its size still starts with the
  // whole text.
  for (const auto& c : cases) {
    char buf[32];
    std::strcpy(buf, c.start);
    for (int k : c.keys) t.keys({k});
    EXPECT_EQ(edit(s, 5, 2, 10, c.size, kOwnColors, buf, exits), c.result) << c.what;
    EXPECT_EQ(std::string(buf), c.text) << c.what;
    EXPECT_EQ(t.keys_left(), 0u) << c.what;
  }
}

// The field is 5 columns wide and the text has 8 characters. With the cursor behind the last one,
// only the last four fit beside it: efgh and a blank. Home scrolls back to abcde, and the first
// key also ends the highlighting of the default.
TEST_F(Widgets, LineEditorDisplayAndScroll) {
  watch = 2;
  record();
  char buf[32] = "abcdefgh";
  t.keys({kHome, kEnd, kEnter});
  edit(s, 5, 2, 5, 32, kOwnColors, buf, {});
  ASSERT_EQ(seen.size(), 3u);
  // The smart default shows the end of the text in colour 4, the cursor
  // behind it.
  EXPECT_EQ(seen[0][2].substr(5, 6), "efgh  ");
  EXPECT_EQ(seen_attr[0][5], 0x70);
  EXPECT_EQ(seen[1][2].substr(5, 5), "abcde");
  EXPECT_EQ(seen_attr[1][5], 0x07);
  EXPECT_EQ(seen[2][2].substr(5, 5), "efgh ");
  EXPECT_EQ(t.attr(5, 2), 0x07);

  // Makes index 0 the first snapshot of the next edit. The attribute snapshots are not cleared, so
  // their indexes no longer match.
  seen.clear();
  // The literal is split because b is a hexadecimal digit: written in one piece, \x01b would be a
  // single character.
  char ctl[32] =
      "a\x01"
      "b\xE9";
  t.keys({kEnter});
  edit(s, 5, 2, 5, 32, kOwnColors, ctl, {});
  // The bytes 0x01 and 0xE9 each appear as a question mark and still take one column.
  EXPECT_EQ(seen[0][2].substr(5, 5), "a?b? ");

  // Typing past the width scrolls one column at a time.
  char empty[32] = "";
  std::vector<int> cursor;
  // Replaces the recording hook, so no more snapshots are added from here on.
  t.on_key = [&](const MemoryTerminal& m) { cursor.push_back(m.cursor_col()); };
  t.keys({'a', 'b', 'c', 'd', kEnter});
  edit(s, 5, 2, 3, 32, kOwnColors, empty, {});
  EXPECT_EQ(t.text(5, 2, 3), "cd ");
  // One position per key read, taken before the key acts. The field covers columns 5 to 7: the
  // cursor reaches 7 after b, and from then on the text scrolls under it.
  EXPECT_EQ(cursor, (std::vector<int>{5, 6, 7, 7, 7}));
}

// A refused field returns the same value as Escape, without reading a key, so the caller can't
// tell the two apart by the result.
TEST_F(Widgets, LineEditorRefusesAFieldWiderThan128) {
  char buf[8] = "x";
  t.keys({'a'});
  EXPECT_EQ(edit(s, 0, 0, 129, 8, kOwnColors, buf, {}), kEscape);
  EXPECT_EQ(t.keys_left(), 1u);
}

// ---- Forms -----------------------------------------------------------------

constexpr MenuEntry kOnOff[] = {{'d', "Disabled"}, {'e', "Enabled"}};

// Item positions count from the form's corner at (10, 5), so the choice at (20, 2) appears at
// column 30, row 7. The items point at the members here, which is how a form hands back its
// results and why a second run starts from the values of the first.
struct FormTest : Widgets {
  Word choice = 0, flag = 0;
  char text[16] = "abc";
  // A form at (10, 5), 40 x 10: a label, a choice, an input, a switch, done.
  std::vector<FormItem> items() {
    return {FormItem::label(2, 1, "Title"), FormItem::choice(20, 2, &choice, kOnOff),
            FormItem::input(20, 3, text, 8, 16), FormItem::toggle(20, 4, &flag, "On", "Off"),
            FormItem::done(16, 8, "[Done]")};
  }
  // Builds the items anew for each run from the current members. The keys must include one that
  // ends the form.
  void run() {
    auto it = items();
    form(s, 10, 5, 40, 10, &kOwnColors, &kOwnColors, kOwnFrame, &kFormKeys, it);
  }
  // Which item is drawn in the selection colour in snapshot i.
  std::string selected(size_t i) {
    // Looks at the first cell of each item, in screen coordinates, and needs snapshots made by
    // record_all. While a popup is open its bar may lie on these cells, so the answer holds only
    // when the form itself is showing.
    for (auto [name, col, row] :
         {std::tuple{"choice", 30, 7}, {"input", 30, 8}, {"switch", 30, 9}, {"done", 26, 13}})
      if (seen_at(i, col, row) == 0x70) return name;
    return "none";
  }
  // Snapshots are stored row by row, 80 cells to a row: column 30 of row 7 is at 7 * 80 + 30 =
  // 590.
  uint8_t seen_at(size_t i, int col, int row) { return attrs[i][row * 80 + col]; }
  std::vector<std::vector<uint8_t>> attrs;
  // Keeps the attributes of the whole screen, where record keeps one row. The two share the one
  // hook, so the later call wins.
  void record_all() {
    t.on_key = [this](const MemoryTerminal& m) {
      seen.push_back(m.rows());
      std::vector<uint8_t> a;
      for (int r = 0; r < 25; ++r)
        for (int c = 0; c < 80; ++c) a.push_back(m.attr(c, r));
      attrs.push_back(a);
    };
  }
};

TEST_F(FormTest, StartsAfterTheLabelsAndWrapsBothWays) {
  record_all();
  t.keys({kUp, kDown, kTab, kUp, kUp, kEscape});
  run();
  ASSERT_EQ(seen.size(), 6u);
  EXPECT_EQ(selected(0), "choice");
  EXPECT_EQ(selected(1), "done");    // up from the first item
  EXPECT_EQ(selected(2), "choice");  // down from the last, the label passed over
  EXPECT_EQ(selected(3), "input");   // Tab
  EXPECT_EQ(selected(4), "choice");
  EXPECT_EQ(selected(5), "done");
  EXPECT_EQ(choice, 0);
  // On leaving, the form puts back the terminal's mode and attribute.
  EXPECT_EQ(t.mode_now(), 0);
  EXPECT_EQ(t.attribute(), 0x07);
}

TEST_F(FormTest, DrawsItsItems) {
  record_all();
  choice = 1;
  // Any value but 0 should show as on, although the switch itself stores 0xFFFF.
  flag = 1;
  t.keys({kEscape});
  run();
  const auto& r = seen[0];
  EXPECT_EQ(r[5].substr(10, 40), "+" + std::string(38, '-') + "+");
  EXPECT_EQ(r[6].substr(10, 10), "| Title   ");
  EXPECT_EQ(r[7].substr(30, 8), "Enabled ");
  EXPECT_EQ(r[8].substr(30, 9), "abc      ");
  EXPECT_EQ(r[9].substr(30, 4), "On  ");
  EXPECT_EQ(r[13].substr(26, 6), "[Done]");
  EXPECT_EQ(r[14].substr(10, 40), "+" + std::string(38, '-') + "+");
  EXPECT_EQ(seen_at(0, 12, 6), 0x07);  // label
  EXPECT_EQ(seen_at(0, 30, 8), 0x0F);  // field value
}

TEST_F(FormTest, ChoiceKeys) {
  record_all();
  // Cursor down moves on without the popup; Enter opens it beside the
  // item, and a hotkey chooses.
  t.keys({kDown, kUp, kEnter, 'e', kRight, kEscape, kEscape});
  run();
  // The 'e' and the first Escape are read by the popups, so snapshots 3 and 5 show a popup and the
  // others the form.
  ASSERT_EQ(seen.size(), 7u);
  EXPECT_EQ(selected(1), "input");
  EXPECT_EQ(seen[3][6].substr(30, 12), "+----------+");  // two choices: one row up
  EXPECT_EQ(seen[3][7].substr(30, 12), "| Disabled |");
  EXPECT_EQ(seen_at(3, 32, 7), 0x70);
  EXPECT_EQ(seen[5][6].substr(30, 12), "+----------+");
  EXPECT_EQ(seen_at(5, 32, 8), 0x70);                        // the popup starts at the current choice
  EXPECT_EQ(choice, 1);                                      // the popup left with Escape changes nothing
  EXPECT_EQ(t.row(6).substr(30, 12), std::string(12, ' '));  // the form drawn again
  EXPECT_EQ(t.row(7).substr(30, 8), "Enabled ");
}

TEST_F(FormTest, ChoicePopupStaysInsideTheFormRows) {
  record_all();
  Word low = 0, many = 0;
  const MenuEntry nine[] = {{'1', "a"}, {'2', "b"}, {'3', "c"}, {'4', "d"}, {'5', "e"},
                            {'6', "f"}, {'7', "g"}, {'8', "h"}, {'9', "i"}};
  // The first popup has 2 + 2 = 4 rows. Starting one row above its item it would cover rows 12 to
  // 15, but the form ends at row 14, so it moves up to rows 11 to 14.
  std::vector<FormItem> it = {FormItem::choice(20, 8, &low, kOnOff), FormItem::choice(4, 2, &many, nine)};
  t.keys({kEnter, kEscape, kDown, kEnter, kEscape, kEscape});
  form(s, 10, 5, 40, 10, &kOwnColors, &kOwnColors, kOwnFrame, &kFormKeys, it);
  // Row 13 - 1 would reach past the bottom (15): the popup ends on it.
  EXPECT_EQ(seen[1][11].substr(30, 1), "+");
  EXPECT_EQ(seen[1][14].substr(30, 1), "+");
  // Nine choices need 11 rows, more than the form has: from its top row.
  EXPECT_EQ(seen[4][5].substr(14, 5), "+---+");
  // The box starts at row 5 and has 11 rows, so its last row lies one below the form's last row,
  // 14.
  EXPECT_EQ(seen[4][15].substr(14, 5), "+---+");
}

TEST_F(FormTest, SwitchInputAndDone) {
  // The input field takes typing as soon as it is selected. Tab then moves to the switch, where
  // Enter and cursor right both flip it, and cursor right on the last item ends the form without
  // Escape.
  t.keys({kDown, 'x', 'y', kTab, kEnter, kRight, kEnter, kDown, kRight});
  run();
  EXPECT_STREQ(text, "xy");
  EXPECT_EQ(flag, 0xFFFF);  // set, cleared, set again
  EXPECT_EQ(t.keys_left(), 0u);
  EXPECT_EQ(t.row(8).substr(30, 9), "xy       ");
  EXPECT_EQ(t.attr(30, 8), 0x0F);
  EXPECT_EQ(t.row(9).substr(30, 3), "On ");

  // Enter in the input field edits it again.
  t.keys({kDown, 'q', kEnter, 'r', kEscape});
  run();
  // Enter keeps q and starts a new edit, whose first key replaces the text again, so only r is
  // left. Escape leaves the form but doesn't undo the edit.
  EXPECT_STREQ(text, "r");
}

TEST_F(FormTest, OddForms) {
  t.keys({kEnter});
  auto it = items();
  form(s, 0, 0, 128, 10, nullptr, nullptr, nullptr, nullptr, it);
  EXPECT_EQ(t.keys_left(), 1u);  // too wide: nothing happens
  // Takes the unread Enter out of the queue, or the next form would get it as its first key.
  t.readc();

  // One item to edit: moving stays on it. Defaults for colours and frame.
  choice = 7;  // no such choice
  std::vector<FormItem> one = {FormItem::label(1, 1, "x"), FormItem::choice(3, 2, &choice, kOnOff)};
  t.keys({kDown, kUp, kTab, kEscape});
  form(s, 0, 0, 20, 5, nullptr, nullptr, nullptr, nullptr, one);
  EXPECT_EQ(t.keys_left(), 0u);
  EXPECT_EQ(choice, 7);
  EXPECT_EQ(t.row(0).substr(0, 20), std::string(20, ' '));
  EXPECT_EQ(t.attr(0, 0), 0x70);
  // A value that matches no entry is shown as blanks and is left as it was.
  EXPECT_EQ(t.row(2).substr(3, 8), "        ");

  std::vector<FormItem> labels = {FormItem::label(1, 1, "only")};
  // With nothing to select, the form has to return by itself: no keys are queued.
  form(s, 0, 0, 20, 5, nullptr, nullptr, nullptr, nullptr, labels);
}

// An input field shows its text in colour 3 and nothing more: the rest of
// its width keeps the form's area, or what the line editor left there.
TEST_F(FormTest, AnInputFieldDrawsOnlyItsText) {
  record_all();
  std::vector<FormItem> it = {FormItem::choice(20, 2, &choice, kOnOff), FormItem::input(20, 3, text, 8, 16)};
  t.keys({kDown, 'x', kEscape});
  form(s, 10, 5, 40, 10, nullptr, nullptr, nullptr, nullptr, it);
  ASSERT_EQ(seen.size(), 3u);
  EXPECT_EQ(seen[0][8].substr(30, 8), "abc     ");
  EXPECT_EQ(seen_at(0, 32, 8), 0x07);
  EXPECT_EQ(seen_at(0, 33, 8), 0x70);
  // The field spans columns 30 to 37 and abc fills 30 to 32, so the area's attribute starts at
  // column 33.
  EXPECT_EQ(seen_at(0, 37, 8), 0x70);
  EXPECT_EQ(t.row(8).substr(30, 8), "x       ");
  EXPECT_EQ(t.attr(30, 8), 0x07);
  EXPECT_EQ(t.attr(31, 8), 0x70);
}

// ---- Colour picker ---------------------------------------------------------

TEST_F(Widgets, ColorPickerWalksTheGridWithWrapAround) {
  // A setting is 16 * background + foreground, with backgrounds 0 to 7 and foregrounds 0 to 15,
  // and each wraps on its own. From 0x00, Ctrl-F twice gives foreground 2 and Ctrl-P wraps the
  // background to 7: 0x72. 0x9E has its top bit dropped, which leaves background 1, foreground 14.
  struct Case {
    const char* what;
    Word start;
    std::vector<int> keys;
    Word result;
  } cases[] = {
      {"up from background 0 to 7", 0x07, {kUp, kEnter}, 0x77},
      {"right from foreground 15 to 0", 0x1F, {kRight, kEnter}, 0x10},
      {"left from foreground 0 to 15", 0x40, {kCtrlB, kEnter}, 0x4F},
      {"down from background 7 to 0", 0x70, {kCtrlN, kEnter}, 0x00},
      {"Ctrl-F and Ctrl-P", 0x00, {kCtrlF, kCtrlF, kCtrlP, kEnter}, 0x72},
      {"Escape keeps the setting", 0x1E, {kDown, kRight, kEscape}, 0x1E},
      {"other keys are ignored", 0x1E, {'x', kTab, kEnter}, 0x1E},
      {"a blink bit starts on its background", 0x9E, {kEnter}, 0x1E},
  };
  for (const auto& c : cases) {
    Word v = c.start;
    for (int k : c.keys) t.keys({k});
    pick_color(s, 8, 4, "editor text", v, 0x07);
    EXPECT_EQ(v, c.result) << c.what;
    EXPECT_EQ(t.keys_left(), 0u) << c.what;
  }
}

// The title is on row 4 and background b on row 5 + b. A cell is three columns wide, so foreground
// f starts at column 8 + 3 * f.
TEST_F(Widgets, ColorPickerGrid) {
  watch = 6;  // background 1
  record();
  Word v = 0x1E;
  t.keys({kLeft, kEscape});
  pick_color(s, 8, 4, "standout text", v, 0x02);
  ASSERT_EQ(seen.size(), 2u);
  EXPECT_EQ(seen[0][4].substr(8, 48), "Pick color of  standout text" + std::string(20, ' '));
  EXPECT_EQ(t.attr(8, 4), 0x02);
  EXPECT_EQ(seen[0][6].substr(8 + 3 * 13, 9), "xyz[y]xyz");
  // The brackets around the selected cell have an attribute of their own, and only the y between
  // them shows the cell's colour.
  EXPECT_EQ(seen_attr[0][8 + 3 * 14], 0x0F);
  EXPECT_EQ(seen_attr[0][8 + 3 * 14 + 1], 0x1E);
  EXPECT_EQ(seen[1][6].substr(8 + 3 * 13, 9), "[y]xyzxyz");
  std::string grid_row;
  for (int f = 0; f < 16; ++f) grid_row += "xyz";
  // The marker is gone after the picker returns.
  EXPECT_EQ(t.row(6).substr(8, 48), grid_row);
  for (int b = 0; b < 8; ++b)
    for (int f = 0; f < 16; ++f) ASSERT_EQ(t.attr(8 + 3 * f + 1, 5 + b), 16 * b + f);
}

// ---- Message line ----------------------------------------------------------

TEST_F(Widgets, MessageLine) {
  t.keys({'q'});
  // The key that dismisses the message is returned to the caller.
  EXPECT_EQ(message(s, "error in config file, line %D", 7), 'q');
  EXPECT_EQ(t.row(0), "error in config file, line 7" + std::string(52, ' '));

  MemoryTerminal narrow(20, 5);
  Screen small(narrow, 20, 5);
  narrow.keys({kEnter});
  message(small, "could not save file: %S", "colours.cs");
  // The text is cut at the width of the screen: the first 20 characters end at the colon.
  EXPECT_EQ(narrow.row(0), "could not save file:");

  MemoryTerminal wide(128, 5);
  Screen big(wide, 128, 5);
  wide.keys({kEnter});
  message(big, "%S", std::string(120, 'm'));
  // The text stops at 99 characters even though 128 columns are free, and the rest of the row is
  // blanked.
  EXPECT_EQ(wide.row(0), std::string(99, 'm') + std::string(29, ' '));
}

}  // namespace
}  // namespace vek::setup
