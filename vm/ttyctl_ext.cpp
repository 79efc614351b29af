// TTYCtl for Vcode programs: the screen is a console whose cursor always
// stands where output goes. The terminal is taken at the first call and
// given back when the run ends; without a terminal every call answers −1.
#include "vm/ttyctl_ext.h"

#include <cstdlib>
#include <cstring>

#include "vm/machine.h"

namespace vek::vm {

namespace {

constexpr int32_t kError = -1;
constexpr uint8_t kNormal = 0x07, kInverse = 0x70;
constexpr int kColumns = TtyState::kColumns, kLines = TtyState::kLines;

void give_back(Machine& m) { m.tty.screen.close(); }

bool ready(Machine& m) {
  TtyState& t = m.tty;
  if (!t.screen.open()) return false;
  if (!t.hooked) t.hooked = m.on_leave(give_back);
  return true;
}

void show(TtyState& t) {
  t.screen.place_cursor(t.row, t.col);
  t.screen.show();
}

void line_feed(TtyState& t) {
  if (++t.row < kLines) return;
  t.row = kLines - 1;
  t.screen.shift_rows(0, kLines - 1, 1, t.attr);
}

void put(TtyState& t, uint8_t ch) {
  switch (ch) {
    case '\r': t.col = 0; break;
    case '\n': line_feed(t); break;
    case '\b':
      if (t.col > 0) --t.col;
      break;
    case '\a': t.screen.bell(); break;
    default:
      t.screen.put(t.row, t.col, ch, t.attr);
      if (++t.col == kColumns) {
        t.col = 0;
        line_feed(t);
      }
  }
}

// ANSICOLOR turns colour mode on unless it is "no" in one of its spellings.
bool colour_wanted() {
  const char* v = std::getenv("ANSICOLOR");
  if (!v) return false;
  for (const char* off : {"no", "No", "NO"})
    if (std::strcmp(v, off) == 0) return false;
  return true;
}

int32_t clear(Machine& m, const Arg*) {
  if (!ready(m)) return kError;
  TtyState& t = m.tty;
  for (int r = 0; r < kLines; ++r) t.screen.blank(r, 0, kColumns, t.attr);
  t.col = t.row = 0;
  show(t);
  return 0;
}

int32_t clreol(Machine& m, const Arg*) {
  if (!ready(m)) return kError;
  TtyState& t = m.tty;
  t.screen.blank(t.row, t.col, kColumns - t.col, t.attr);
  return 0;
}

// Without colour mode the attribute is inverse or normal: the background
// bits, where they stand, against the foreground bits, so that any
// background makes inverse (0x1E gives 0x70).
int32_t color(Machine& m, const Arg* a) {
  if (!ready(m)) return kError;
  uint8_t attr = static_cast<uint8_t>(a[0].n);
  m.tty.attr = m.tty.colour ? attr : (attr & 0x70) > (attr & 0x07) ? kInverse : kNormal;
  return 0;
}

int32_t colors(Machine& m, const Arg*) { return ready(m) ? m.tty.colour ? 1 : 0 : kError; }

int32_t columns(Machine& m, const Arg*) { return ready(m) ? kColumns : kError; }

int32_t lines(Machine& m, const Arg*) { return ready(m) ? kLines : kError; }

int32_t fini(Machine& m, const Arg*) {
  if (!ready(m)) return kError;
  show(m.tty);
  return 0;
}

int32_t init(Machine& m, const Arg*) {
  if (!ready(m)) return kError;
  m.tty.colour = colour_wanted();
  return 0;
}

int32_t mode(Machine& m, const Arg*) { return ready(m) ? 0 : kError; }

// A position outside the screen leaves the cursor where it is.
int32_t move(Machine& m, const Arg* a) {
  if (!ready(m)) return kError;
  TtyState& t = m.tty;
  int col = a[0].n, row = a[1].n;
  if (col < 0 || col >= kColumns || row < 0 || row >= kLines) return 0;
  t.col = t.saved_col = col;
  t.row = t.saved_row = row;
  return 0;
}

int32_t query(Machine& m, const Arg*) {
  if (!ready(m)) return kError;
  show(m.tty);
  return m.tty.screen.key_waiting() ? -1 : 0;
}

int32_t readc(Machine& m, const Arg*) {
  if (!ready(m)) return kError;
  show(m.tty);
  return m.tty.screen.read_key();
}

// A band outside the screen moves nothing; the cursor goes back either way.
int32_t band(Machine& m, const Arg* a, int n) {
  if (!ready(m)) return kError;
  TtyState& t = m.tty;
  int top = a[0].n, bottom = a[1].n;
  if (top >= 0 && top <= bottom && bottom < kLines) t.screen.shift_rows(top, bottom, n, t.attr);
  t.col = t.saved_col;
  t.row = t.saved_row;
  return 0;
}

int32_t rscroll(Machine& m, const Arg* a) { return band(m, a, -1); }

int32_t scroll(Machine& m, const Arg* a) { return band(m, a, 1); }

int32_t writec(Machine& m, const Arg* a) {
  if (!ready(m)) return kError;
  put(m.tty, static_cast<uint8_t>(a[0].n));
  return a[0].n;
}

int32_t writes(Machine& m, const Arg* a) {
  if (!ready(m)) return kError;
  for (const uint8_t* s = m.at(a[0]); *s; ++s) put(m.tty, *s);
  return 0;
}

const Entry kTtyCtl[] = {
    {"ttyctl_clear", clear},     {"ttyctl_clreol", clreol},   {"ttyctl_color", color},
    {"ttyctl_colors", colors},   {"ttyctl_columns", columns}, {"ttyctl_fini", fini},
    {"ttyctl_init", init},       {"ttyctl_lines", lines},     {"ttyctl_mode", mode},
    {"ttyctl_move", move},       {"ttyctl_query", query},     {"ttyctl_readc", readc},
    {"ttyctl_rscroll", rscroll}, {"ttyctl_scroll", scroll},   {"ttyctl_writec", writec},
    {"ttyctl_writes", writes},
};

}  // namespace

std::span<const Entry> ttyctl_procedures() { return kTtyCtl; }

}  // namespace vek::vm
