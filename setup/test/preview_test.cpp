// The preview screen in the colours and frame set being edited, in the
// full and in the zoomed screen size.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "setup/test/memory_terminal.h"
#include "setup/preview.h"
#include "setup/settings.h"

namespace vek::setup {
namespace {

// Also cuts a longer string to n, so an expected row has exactly the width being compared.
std::string pad(std::string s, size_t n = 80) {
  s.resize(n, ' ');
  return s;
}

TEST(Preview, LayoutAndColors) {
  test::MemoryTerminal t;
  Screen s(t, 80, 25);
  Settings st;
  // Six different letters show which character lands where: the corners A, B, C and D run top
  // left, top right, bottom left, bottom right, then h is the horizontal and v the vertical line.
  // A swapped pair would change the expected rows below.
  st.set_text(kFrameCharacters, "ABCDhv");
  draw_preview(s, st);
  const std::vector<std::string> top = {
      "VEDO Configuration",
      "^J Help  ^K Block  ^Q Quick  ^O Program",
      "                   AhhhhhhhhhhhB",
      "Normal text        v Menu item v",
      "Marked block text  v Menu bar  v",
      "Stand-out text     ChhhhhhhhhhhD",
      "",
      "  AhhhhhhhhhhhhB   AhFilebox framehhhhhhB",
      "  v Form text  v   vAhhhhhhhhhhhhhhhhhhBv",
      "  v Form field v   vvFilename text     vv",
      "  v Form bar   v   vvHighlighted text  vv",
      "  ChhhhhhhhhhhhD   vvSelection bar     vv",
      "                   vCFilebox backgroundDv",
      "                   ChhhhhhhhhhhhhhhhhhhhD",
      "",
  };
  for (size_t r = 0; r < top.size(); ++r) EXPECT_EQ(t.row(r), pad(top[r])) << "row " << r;
  for (int r = 15; r < 24; ++r) EXPECT_EQ(t.row(r), pad("")) << "row " << r;
  // Built from the inside out: the message text starts at column 27, the prompt at 54 and the last
  // padding fills the row to 80.
  EXPECT_EQ(t.row(24), pad(pad(pad(" Status line", 27) + "Message line", 54) + "Prompt  Default"));

  // One cell for each coloured part; what names the part when a probe fails. The probes at column
  // 79 check that a colour runs to the end of its row and does not stop with the text. Those at
  // columns 26 and 53 check that the message and prompt colours begin one column before their
  // text.
  struct Probe {
    int col, row;
    uint8_t attr;
    const char* what;
  } probes[] = {
      {0, 0, 0x07, "title"},
      {79, 0, 0x07, "title row"},
      {0, 1, 0x4B, "hotkey ^J"},
      {2, 1, 0x30, "menu text"},
      {9, 1, 0x4B, "hotkey ^K"},
      {79, 1, 0x30, "menu row"},
      {79, 2, 0x17, "text area"},
      {0, 3, 0x17, "normal text"},
      {0, 4, 0x71, "marked block"},
      {0, 5, 0x1E, "stand-out"},
      {19, 2, 0x30, "menu frame"},
      {21, 3, 0x30, "menu item"},
      {21, 4, 0x4B, "menu bar"},
      {2, 7, 0x70, "form frame"},
      {4, 8, 0x70, "form text"},
      {4, 9, 0x79, "form field"},
      {4, 10, 0x4B, "form bar"},
      {19, 7, 0x30, "fbox frame"},
      {21, 7, 0x30, "fbox frame text"},
      {20, 8, 0x30, "fbox background"},
      {21, 12, 0x30, "fbox background text"},
      {21, 9, 0x70, "file name"},
      {38, 9, 0x70, "text box"},
      {21, 10, 0x7C, "highlighted"},
      {21, 11, 0x4B, "selection bar"},
      {1, 24, 0x30, "status"},
      {26, 24, 0x4F, "message"},
      {53, 24, 0x30, "prompt"},
      {62, 24, 0x39, "prompt default"},
      {79, 24, 0x30, "prompt to the end"},
  };
  for (const auto& p : probes) EXPECT_EQ(t.attr(p.col, p.row), p.attr) << p.what;
}

// Draws twice on the same terminal, first at 80 x 25 and then at 64 x 18, so whatever the second
// drawing fails to remove from the first is still in the cells.
TEST(Preview, ZoomedScreenLeavesNothingAround) {
  test::MemoryTerminal t;
  Screen full(t, 80, 25);
  Settings st;
  draw_preview(full, st);
  Screen zoomed(t, 64, 18);
  draw_preview(zoomed, st);
  // Row 17 is the last of the 18 zoomed rows. The fields move left to columns 22 and 43, and the
  // 16 columns beyond 64 must be blank.
  EXPECT_EQ(t.row(17), pad(pad(pad(" Status line", 22) + "Message line", 43) + "Prompt  Default", 64) +
                           std::string(16, ' '));
  EXPECT_EQ(t.attr(21, 17), 0x4F);
  EXPECT_EQ(t.attr(42, 17), 0x30);
  EXPECT_EQ(t.attr(51, 17), 0x39);
  // Columns 63 and 64 lie on either side of the right edge: the text area colour inside, the plain
  // 0x07 outside.
  EXPECT_EQ(t.attr(63, 16), 0x17);
  EXPECT_EQ(t.attr(64, 16), 0x07);
  // The full-size status line was here; both its text and its colour must be gone.
  EXPECT_EQ(t.row(24), pad(""));
  EXPECT_EQ(t.attr(10, 24), 0x07);
  // The default frame set is six blanks: the boxes show as areas only.
  EXPECT_EQ(t.row(2).substr(19, 13), std::string(13, ' '));
}

}  // namespace
}  // namespace vek::setup
