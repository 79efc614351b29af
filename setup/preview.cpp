/*
 * Paints a sample of each part of the environment's screen from the settings passed in, so a
 * changed colour or frame shows at the next call. The fixed samples stand in tables that name a
 * colour key, and the attribute is looked up while drawing. Later pieces are painted over earlier
 * ones, so backgrounds and boxes come before the texts that lie on them.
 */
#include "setup/preview.h"

namespace vek::setup {

namespace {

// The menu bar sample: key names in the hotkey colour, the rest in the
// menu colour.
constexpr struct {
  const char* text;
  bool key;
} kMenuBar[] = {{"^J", true}, {" Help  ", false},  {"^K", true}, {" Block  ", false},
                {"^Q", true}, {" Quick  ", false}, {"^O", true}, {" Program", false}};

struct Sample {
  int col, row;
  Key color;
  const char* text;
};

constexpr Sample kTexts[] = {
    {0, 3, kTextColor, "Normal text"},        {0, 4, kMarkColor, "Marked block text"},
    {0, 5, kStandoutColor, "Stand-out text"}, {21, 3, kMenuColor, "Menu item"},
    {21, 4, kMenuBarColor, "Menu bar "},      {4, 8, kFormColor, "Form text"},
    {4, 9, kFormFieldColor, "Form field"},    {4, 10, kFormBarColor, "Form bar"},
};

// The columns and rows match the boxes in draw_preview: the first two texts lie on the edges of
// the outer and inner box, the other three on the three rows of the filled area. The selection bar
// is padded to 18 characters, the full width of that area.
constexpr Sample kFileBox[] = {
    {21, 7, kFboxFrameColor, "Filebox frame"},     {21, 12, kFboxBgColor, "Filebox background"},
    {21, 9, kFboxTextColor, "Filename text"},      {21, 10, kFboxHighColor, "Highlighted text"},
    {21, 11, kFboxBarColor, "Selection bar     "},
};

}  // namespace

void draw_preview(Screen& s, const Settings& st) {
  auto color = [&](Key k) { return static_cast<int>(st.number(k) & 0xFF); };
  int cols = s.columns(), rows = s.rows();
  // A size in use below the terminal's leaves nothing of earlier screens
  // around the mock-up.
  if (cols < s.tty().columns() || rows < s.tty().lines()) {
    // The colour is set first because clear blanks in the current attribute.
    s.tty().color(0x07);
    s.tty().clear();
  }
  // Rows 0 and 1 and the last row are left out; the title, the menu bar and the status line fill
  // them below.
  for (int y = 2; y <= rows - 2; ++y) s.blanks(0, y, cols, color(kTextColor));
  s.blanks(0, 0, cols, 0x07);
  s.text(0, 0, 0x07, "VEDO Configuration");

  s.blanks(0, 1, cols, color(kMenuColor));
  int x = 0;
  for (const auto& part : kMenuBar) {
    std::string_view t = part.text;
    s.text(x, 1, color(part.key ? kHotkeyColor : kMenuColor), t);
    // Each part starts where the one before ended: "^J" at 0, " Help  " at 2, "^K" at 9.
    x += static_cast<int>(t.size());
  }

  // On 80 columns the parts start at 0, 26 and 53. Each is blanked through to the right edge and
  // the next one covers its tail, so the rounding leaves no gap.
  int last = rows - 1, third = cols / 3, two_thirds = 2 * cols / 3;
  s.blanks(0, last, cols, color(kStatusColor));
  s.text(1, last, color(kStatusColor), "Status line");
  s.blanks(third, last, cols - third, color(kMessageColor));
  s.text(third + 1, last, color(kMessageColor), "Message line");
  s.blanks(two_thirds, last, cols - two_thirds, color(kPromptColor));
  s.text(two_thirds + 1, last, color(kPromptColor), "Prompt");
  s.text(two_thirds + 9, last, color(kPromptDflColor), "Default");

  const char* frame = st.text(kFrameCharacters);
  // framed_box reads six characters whatever the length of the set, so missing ones stay blanks.
  char fixed[7] = "      ";
  // A frame set read from a file may be shorter than six characters.
  for (int i = 0; i < 6 && frame[i]; ++i) fixed[i] = frame[i];
  s.framed_box(19, 2, 32, 6, color(kMenuFrameColor), color(kMenuFrameColor), fixed);
  s.framed_box(2, 7, 16, 12, color(kFormColor), color(kFormColor), fixed);
  for (const auto& t : kTexts) s.text(t.col, t.row, color(t.color), t.text);
  s.framed_box(19, 7, 41, 14, color(kFboxFrameColor), color(kFboxFrameColor), fixed);
  s.framed_box(20, 8, 40, 13, color(kFboxBgColor), color(kFboxBgColor), fixed);
  s.filled_box(21, 9, 39, 12, color(kFboxTextColor));
  for (const auto& t : kFileBox) s.text(t.col, t.row, color(t.color), t.text);
}

}  // namespace vek::setup
