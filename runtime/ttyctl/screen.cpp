#include "runtime/ttyctl/screen.h"

#include <fcntl.h>
#include <langinfo.h>
#include <signal.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <clocale>
#include <cstdlib>
#include <cstring>
#include <cwchar>
#include <iterator>

#include <curses.h>

#include "runtime/ttyctl/glyphs.h"
#include "runtime/ttyctl/keys.h"

namespace vek::ttyctl {

namespace {

// The screen that holds the terminal, for the exit and signal paths, which
// have no other way to reach it. There is one terminal per process.
Screen* active = nullptr;

constexpr int kSignals[] = {SIGHUP,  SIGINT, SIGQUIT, SIGTERM, SIGABRT,
                            SIGSEGV, SIGBUS, SIGFPE,  SIGILL,  SIGPIPE};
struct sigaction previous[std::size(kSignals)];

constexpr int kEscapeDelay = 50;  // ms to tell the Escape key from a key sequence

// Colour pairs by PC colours: pair 0 is the terminal's default pair, which
// is made grey on black, the PC's normal attribute 0x07.
constexpr short kCursesColour[8] = {COLOR_BLACK, COLOR_BLUE,    COLOR_GREEN,  COLOR_CYAN,
                                    COLOR_RED,   COLOR_MAGENTA, COLOR_YELLOW, COLOR_WHITE};
short pair_of(int fg, int bg) { return static_cast<short>(bg * 8 + (7 - fg)); }

// Without colours an attribute with a background shows in reverse video:
// the background bits where they stand against the foreground bits, as
// the console does without colour (0x70 and 0x1E reverse, 0x07 not).
bool reverse(uint8_t attr) { return (attr & 0x70) > (attr & 0x07); }

void at_exit() {
  if (active) active->close();
}

}  // namespace

void restore_at_signal(int sig) {
  if (active) active->restore_in_signal();
  active = nullptr;
  signal(sig, SIG_DFL);
  raise(sig);
}

bool Screen::open() {
  if (term_) return true;
  if (active) return false;
  fd_ = ::open("/dev/tty", O_RDWR | O_NOCTTY | O_CLOEXEC);
  if (fd_ < 0) return false;
  int in_fd = fcntl(fd_, F_DUPFD_CLOEXEC, 0);
  if (tcgetattr(fd_, &saved_) != 0 || in_fd < 0 || !(out_ = fdopen(fd_, "w")) ||
      !(in_ = fdopen(in_fd, "r"))) {
    if (out_)
      fclose(out_);
    else
      ::close(fd_);
    if (in_fd >= 0) ::close(in_fd);
    out_ = nullptr;
    fd_ = -1;
    return false;
  }
  std::setlocale(LC_CTYPE, "");
  unicode_ = std::strcmp(nl_langinfo(CODESET), "UTF-8") == 0;
  term_ = newterm(nullptr, out_, in_);
  if (!term_) {
    fclose(out_);
    fclose(in_);
    out_ = in_ = nullptr;
    fd_ = -1;
    return false;
  }
  set_term(term_);
  raw();
  noecho();
  nonl();
  keypad(stdscr, TRUE);
  meta(stdscr, TRUE);
  set_escdelay(kEscapeDelay);
  colours_ = has_colors() && start_color() == OK && COLORS >= 8 && COLOR_PAIRS >= 64;
  if (colours_) {
    assume_default_colors(COLOR_WHITE, COLOR_BLACK);
    for (int fg = 0; fg < 8; ++fg)
      for (int bg = 0; bg < 8; ++bg)
        if (short p = pair_of(fg, bg)) init_pair(p, kCursesColour[fg], kCursesColour[bg]);
  }
  // What endwin would send, gathered now for a signal handler, which can
  // only write bytes and set the terminal modes.
  leave_len_ = 0;
  for (const char* cap : {"sgr0", "cnorm", "rmkx", "rmcup"}) {
    const char* s = tigetstr(cap);
    if (!s || s == reinterpret_cast<char*>(-1)) continue;
    size_t n = std::strlen(s);
    if (leave_len_ + n > sizeof leave_) break;
    std::memcpy(leave_ + leave_len_, s, n);
    leave_len_ += static_cast<int>(n);
  }
  active = this;
  static const bool registered = std::atexit(at_exit) == 0;
  (void)registered;
  for (size_t i = 0; i < std::size(kSignals); ++i) {
    sigaction(kSignals[i], nullptr, &previous[i]);
    if (previous[i].sa_handler == SIG_IGN) continue;
    struct sigaction sa {};
    sa.sa_handler = restore_at_signal;
    sigemptyset(&sa.sa_mask);
    sigaction(kSignals[i], &sa, nullptr);
  }
  pending_ = -1;
  row_ = col_ = 0;
  return true;
}

void Screen::close() {
  if (!term_) return;
  for (size_t i = 0; i < std::size(kSignals); ++i)
    if (previous[i].sa_handler != SIG_IGN) sigaction(kSignals[i], &previous[i], nullptr);
  set_term(term_);
  endwin();
  delscreen(term_);
  term_ = nullptr;
  fclose(out_);
  fclose(in_);
  out_ = in_ = nullptr;
  fd_ = -1;
  if (active == this) active = nullptr;
}

void Screen::restore_in_signal() const {
  if (!term_) return;
  (void)!::write(fd_, leave_, static_cast<size_t>(leave_len_));
  tcsetattr(fd_, TCSANOW, &saved_);
}

int Screen::width() const { return term_ ? getmaxx(stdscr) : 0; }
int Screen::height() const { return term_ ? getmaxy(stdscr) : 0; }

void Screen::put(int row, int col, uint8_t ch, uint8_t attr) {
  if (!term_ || row < 0 || col < 0 || row >= height() || col >= width()) return;
  attr_t a = (attr & 0x08 ? A_BOLD : 0) | (attr & 0x80 ? A_BLINK : 0);
  short pair = 0;
  if (colours_)
    pair = pair_of(attr & 7, attr >> 4 & 7);
  else if (reverse(attr))
    a |= A_REVERSE;
  if (unicode_) {
    wchar_t text[2] = {static_cast<wchar_t>(glyph(ch)), 0};
    cchar_t c;
    setcchar(&c, text, a, pair, nullptr);
    mvwadd_wch(stdscr, row, col, &c);
    return;
  }
  chtype shown = '?';
  if (ch >= 0x20 && ch < 0x7F)
    shown = ch;
  else if (ch == 0)
    shown = ' ';
  else if (char letter = line_drawing(ch))
    shown = NCURSES_ACS(letter);
  mvwaddch(stdscr, row, col, shown | a | COLOR_PAIR(pair));
}

void Screen::blank(int row, int col, int n, uint8_t attr) {
  for (int i = 0; i < n; ++i) put(row, col + i, ' ', attr);
}

void Screen::shift_rows(int top, int bottom, int n, uint8_t attr) {
  if (!term_) return;
  top = std::max(top, 0);
  bottom = std::min(bottom, height() - 1);
  if (top > bottom || n == 0) return;
  // The background is what curses fills new lines with; it goes back to a
  // plain blank at once, as it also colours every later character.
  chtype fill = ' ' | (colours_        ? COLOR_PAIR(pair_of(attr & 7, attr >> 4 & 7))
                       : reverse(attr) ? A_REVERSE
                                       : 0);
  wbkgdset(stdscr, fill);
  wsetscrreg(stdscr, top, bottom);
  scrollok(stdscr, TRUE);
  wscrl(stdscr, n);
  scrollok(stdscr, FALSE);
  wsetscrreg(stdscr, 0, height() - 1);
  wbkgdset(stdscr, ' ');
}

void Screen::place_cursor(int row, int col) {
  row_ = row;
  col_ = col;
}

void Screen::show() {
  if (!term_) return;
  wmove(stdscr, std::clamp(row_, 0, height() - 1), std::clamp(col_, 0, width() - 1));
  wrefresh(stdscr);
}

void Screen::bell() {
  if (term_) beep();
}

int Screen::next_key(bool wait) {
  for (;;) {
    nodelay(stdscr, wait ? FALSE : TRUE);
    errno = 0;
    int k = wgetch(stdscr);
    if (k == ERR) {
      if (wait && errno == EINTR) continue;
      return -1;
    }
    int code = pc_key(k);
    if (code >= 0) return code;
  }
}

int Screen::read_key() {
  if (!term_) return -1;
  int k = pending_;
  pending_ = -1;
  return k >= 0 ? k : next_key(true);
}

bool Screen::key_waiting() {
  if (!term_) return false;
  if (pending_ < 0) pending_ = next_key(false);
  return pending_ >= 0;
}

}  // namespace vek::ttyctl
