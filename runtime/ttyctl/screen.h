// The controlling terminal as a text screen of character cells with PC
// attributes, a cursor and a keyboard that yields PC key codes. The
// terminal is given back as it was found on every way out of the process:
// close, exit, and the signals that end a process.
#pragma once

#include <termios.h>

#include <cstdint>
#include <cstdio>

struct screen;  // ncurses

namespace vek::ttyctl {

// Key codes: a character code, or kExtended plus the PC scan code.
inline constexpr int kExtended = 256;

class Screen {
 public:
  Screen() = default;
  ~Screen() { close(); }
  Screen(const Screen&) = delete;
  Screen& operator=(const Screen&) = delete;

  // Takes the controlling terminal (not standard input or output, which
  // may be redirected) into full-screen mode. False when the process has
  // no terminal, the terminal type is unknown, or another Screen holds it.
  // Opening an open screen changes nothing.
  bool open();
  bool is_open() const { return term_ != nullptr; }
  // Restores the terminal; nothing when it is not open.
  void close();

  int width() const;
  int height() const;
  // Whether the terminal shows colours; without them an attribute with a
  // background colour shows in reverse video.
  bool colours() const { return colours_; }

  // A cell: the byte, shown as its code page 437 glyph, with the attribute
  // (bits 0–2 foreground, 3 intensity, 4–6 background, 7 blink). Cells
  // outside the screen are not written.
  void put(int row, int col, uint8_t ch, uint8_t attr);
  void blank(int row, int col, int n, uint8_t attr);
  // Moves rows top to bottom (full width) up by n lines (n > 0) or down
  // (n < 0); the lines that come in are blank in attr.
  void shift_rows(int top, int bottom, int n, uint8_t attr);
  // Where the terminal's cursor stands once the screen is shown, and where
  // it stood when last placed.
  void place_cursor(int row, int col);
  int cursor_row() const { return row_; }
  int cursor_col() const { return col_; }
  // Brings the terminal up to date with the cells and the cursor.
  void show();
  void bell();

  // Waits for a key; −1 when the terminal is gone.
  int read_key();
  // Whether a key is waiting; the key stays for read_key.
  bool key_waiting();

 private:
  friend void restore_at_signal(int);
  // The key code of a curses key, or −1 for a key that yields none.
  int next_key(bool wait);
  void restore_in_signal() const;

  screen* term_ = nullptr;
  FILE* out_ = nullptr;
  FILE* in_ = nullptr;
  int fd_ = -1;
  termios saved_{};
  char leave_[256] = {};  // what ends full-screen mode, for the signal path
  int leave_len_ = 0;
  bool colours_ = false;
  bool unicode_ = false;
  int pending_ = -1;  // a key that key_waiting took from the terminal
  int row_ = 0, col_ = 0;
};

}  // namespace vek::ttyctl
