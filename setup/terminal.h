// The terminal operations the widgets draw and read keys with: the TTYCtl
// library's, so that the same widgets run on the real terminal and on an
// in-memory screen in the tests.
#pragma once

namespace vek::setup {

// Key codes as readc gives them: a character, or 256 plus the scan code.
namespace keys {
inline constexpr int kCtrlA = 1, kCtrlB = 2, kCtrlD = 4, kCtrlE = 5, kCtrlF = 6;
inline constexpr int kBackspace = 8, kTab = 9, kEnter = 13, kCtrlN = 14, kCtrlP = 16;
inline constexpr int kCtrlU = 21, kCtrlV = 22, kEscape = 27, kDelete127 = 127;
inline constexpr int kHome = 256 + 0x47, kUp = 256 + 0x48, kPageUp = 256 + 0x49;
inline constexpr int kLeft = 256 + 0x4B, kRight = 256 + 0x4D, kEnd = 256 + 0x4F;
inline constexpr int kDown = 256 + 0x50, kPageDown = 256 + 0x51, kDelete = 256 + 0x53;
}  // namespace keys

// Thrown by readc when the terminal has gone away: the run ends there.
struct TerminalGone {};

class Terminal {
 public:
  virtual ~Terminal() = default;
  virtual int columns() = 0;
  virtual int lines() = 0;
  // mode 1 while a widget reads keys, 0 between widgets.
  virtual void mode(int m) = 0;
  virtual void color(int attr) = 0;
  // Blanks the whole terminal in the attribute.
  virtual void clear() = 0;
  // The logical cursor; the terminal's own cursor follows it when a key is
  // read.
  virtual void move(int col, int row) = 0;
  virtual void writes(const char* s) = 0;
  virtual int readc() = 0;
};

}  // namespace vek::setup
