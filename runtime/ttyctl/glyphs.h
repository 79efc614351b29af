// How a screen byte looks: the glyphs of code page 437, the character set
// of the PC's text screen.
#pragma once

#include <cstdint>

namespace vek::ttyctl {

// The Unicode character of the glyph of byte b (NUL shows as a blank).
char32_t glyph(uint8_t b);

// For a terminal without Unicode: the letter of the curses line-drawing
// character (ACS) closest to the glyph of b, or 0 when there is none.
char line_drawing(uint8_t b);

}  // namespace vek::ttyctl
