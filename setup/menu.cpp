/*
 * Runs a framed list and returns the index of the entry picked with Enter, Right or its hotkey.
 * menu() turns away lists it cannot show, then run() places the selection and loops on keys, with
 * select() doing the moves. The state is sel_ and top_, the first entry in the window; top_ <=
 * sel_ < top_ + visible_ holds whenever line() turns an entry into a screen row.
 */
#include "setup/menu.h"

#include <algorithm>
#include <cstring>

namespace vek::setup {

namespace {

constexpr int kLongestEntry = 79;

class Menu {
 public:
  Menu(Screen& screen, int col, int row, int visible, const Colors& colors, Frame frame,
       std::span<const MenuEntry> entries, std::span<const char* const> descriptions)
      : s_(screen),
        col_(col),
        row_(row),
        colors_(colors),
        frame_(frame),
        entries_(entries),
        descriptions_(descriptions),
        count_(static_cast<int>(entries.size())),
        width_(longest_entry(entries)) {
    // Never more than count_, so the loop in draw() stays inside entries_.
    visible_ = visible <= 0 || visible > count_ ? count_ : visible;
  }

  int run(int selected) {
    sel_ = selected >= 0 && selected < count_ ? selected : 0;
    // Puts the selection on the window's last line when it lies further down: entry 7 with 5
    // visible gives top_ 3.
    top_ = sel_ >= visible_ ? sel_ - visible_ + 1 : 0;
    draw();
    for (;;) {
      int key = s_.key_at(col_ + 2, row_ + 1 + sel_ - top_);
      switch (key) {
        case keys::kDown:
        case keys::kCtrlN: select(sel_ + 1 < count_ ? sel_ + 1 : 0); continue;
        case keys::kUp:
        case keys::kCtrlP: select(sel_ > 0 ? sel_ - 1 : count_ - 1); continue;
        case keys::kEnter:
        case keys::kRight: return sel_;
        case keys::kEscape:
        case keys::kLeft: return kNoChoice;
      }
      // Navigation keys are taken first; among equal hotkeys the first entry wins, and a key with
      // no match is ignored.
      for (int i = 0; i < count_; ++i)
        if (entries_[i].hotkey == key) return i;
    }
  }

 private:
  void draw() {
    s_.framed_box(col_, row_, col_ + width_ + 4, row_ + visible_ + 2, colors_[kArea], colors_[kFrame],
                  frame_);
    for (int i = top_; i < top_ + visible_; ++i) line(i);
    describe();
  }

  void line(int i) {
    int attr = colors_[i == sel_ ? kSelected : kLabel];
    int y = row_ + 1 + i - top_;
    s_.blanks(col_ + 1, y, width_ + 2, attr);
    s_.text(col_ + 2, y, attr, entries_[i].text);
  }

  void describe() {
    // An entry without a description, as with the default empty list, leaves the last row alone.
    if (descriptions_.size() <= static_cast<size_t>(sel_)) return;
    int y = s_.rows() - 1;
    s_.blanks(0, y, s_.columns(), colors_[kLabel]);
    s_.text(0, y, colors_[kLabel], descriptions_[sel_]);
  }

  // Moves the selection; the window follows, wrapping to the top or to the
  // last page, and a moved window draws the whole menu again.
  void select(int i) {
    int old = sel_;
    sel_ = i;
    int top = top_;
    if (sel_ < top) top = sel_;
    // Wrapping needs no case of its own: with 10 entries and 4 visible, going up from 0 to 9 gives
    // top 6.
    if (sel_ >= top + visible_) top = sel_ - visible_ + 1;
    if (top != top_) {
      top_ = top;
      draw();
      return;
    }
    line(old);
    line(sel_);
    describe();
  }

  Screen& s_;
  int col_, row_;
  const Colors& colors_;
  Frame frame_;
  std::span<const MenuEntry> entries_;
  std::span<const char* const> descriptions_;
  int count_, width_, visible_;
  int sel_ = 0, top_ = 0;
};

}  // namespace

int longest_entry(std::span<const MenuEntry> entries) {
  size_t n = 0;
  for (const auto& e : entries) n = std::max(n, std::strlen(e.text));
  return static_cast<int>(n);
}

int menu(Screen& screen, int col, int row, int selected, int visible, const Colors& colors, Frame frame,
         std::span<const MenuEntry> entries, std::span<const char* const> descriptions) {
  if (longest_entry(entries) > kLongestEntry) return kMenuTooWide;
  // run() draws the selected entry at once, so it needs at least one.
  if (entries.empty()) return kNoChoice;
  screen.begin();
  int result = Menu(screen, col, row, visible, colors, frame, entries, descriptions).run(selected);
  screen.end();
  return result;
}

}  // namespace vek::setup
