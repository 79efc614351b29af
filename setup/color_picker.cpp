/*
 * Draws a grid of sample cells, one for each attribute without the blink bit, and moves a
 * bracketed cursor through it until Enter or Escape. The setting is written only on Enter; until
 * then the position lives in two local numbers, background and foreground.
 */
#include "setup/color_picker.h"

namespace vek::setup {

namespace {

constexpr int kForegrounds = 16, kBackgrounds = 8;
constexpr int kBracket = 0x0F;

}  // namespace

void pick_color(Screen& s, int px, int py, const char* name, Word& setting, int background) {
  s.begin();
  // 48 columns are the width of the grid, 16 cells of three characters.
  s.blanks(px, py, 48, background);
  s.text(px, py, background, "Pick color of ");
  for (int b = 0; b < kBackgrounds; ++b)
    for (int f = 0; f < kForegrounds; ++f) s.text(px + 3 * f, py + 1 + b, 16 * b + f, "xyz");
  // The blink bit has no row in the grid: such a value starts on the row of
  // its background without it.
  int b = (setting >> 4) & 7, f = setting & 15;
  for (;;) {
    int cx = px + 3 * f, cy = py + 1 + b, attr = 16 * b + f;
    s.text(cx, cy, kBracket, "[");
    s.text(cx + 1, cy, attr, "y");
    s.text(cx + 2, cy, kBracket, "]");
    // Shows the element's name in the colour under the cursor. From here 33 columns of the blanked
    // title row are left for it.
    s.text(px + 15, py, attr, name);
    int key = s.key_at(cx + 1, cy);
    // Takes the brackets off before the cursor moves; otherwise they would stay behind on the old
    // cell.
    s.text(cx, cy, attr, "xyz");
    switch (key) {
      case keys::kRight:
      case keys::kCtrlF: f = (f + 1) % kForegrounds; break;
      case keys::kLeft:
      // Adding 15 instead of subtracting 1 keeps the value from going negative: from 0 it wraps to
      // 15.
      case keys::kCtrlB: f = (f + kForegrounds - 1) % kForegrounds; break;
      case keys::kDown:
      case keys::kCtrlN: b = (b + 1) % kBackgrounds; break;
      case keys::kUp:
      case keys::kCtrlP: b = (b + kBackgrounds - 1) % kBackgrounds; break;
      case keys::kEnter:
        // A blink bit in the old value is lost here: 0x9E starts at background 1, foreground 14,
        // and Enter stores 0x1E.
        setting = static_cast<Word>(16 * b + f);
        s.end();
        return;
      case keys::kEscape: s.end(); return;
    }
  }
}

}  // namespace vek::setup
