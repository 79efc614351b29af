/*
 * Edits a string in place in the caller's buffer, showing a window of width_ columns onto it.
 * run() draws, waits for a key and passes it to handle(), until that or the exit list ends the
 * loop. The steps keep 0 <= scroll_ <= cursor_ <= length_ and cursor_ - scroll_ < width_, so the
 * cursor stays inside the field. There is no copy to go back to: Escape leaves the edits in the
 * buffer.
 */
#include "setup/line_editor.h"

#include <algorithm>
#include <cstring>

namespace vek::setup {

namespace {

// Sizes the array in draw(); edit() turns wider fields away.
constexpr int kWidestField = 128;

class LineEditor {
 public:
  LineEditor(Screen& screen, int col, int row, int width, int size, const Colors& colors, char* buffer)
      : s_(screen),
        col_(col),
        row_(row),
        width_(width),
        size_(size),
        colors_(colors),
        buf_(buffer),
        length_(static_cast<int>(std::strlen(buffer))) {
    cursor_ = length_;
    // Leaves a column free for the cursor after the text: length 12 in width 10 gives scroll_ 3
    // and the cursor in the last column.
    scroll_ = std::max(cursor_ - width_ + 1, 0);
  }

  int run(std::span<const int> exit_keys) {
    for (;;) {
      draw();
      int key = s_.key_at(col_ + cursor_ - scroll_, row_);
      bool done = handle(key) || std::find(exit_keys.begin(), exit_keys.end(), key) != exit_keys.end();
      // Only the first key can replace the default text; a cursor key pressed first keeps it for
      // editing.
      smart_ = false;
      if (done) {
        draw();
        return key;
      }
    }
  }

 private:
  void draw() {
    int attr = colors_[smart_ ? kSelected : kLabel];
    char shown[kWidestField + 1];
    int n = std::clamp(length_ - scroll_, 0, width_);
    for (int i = 0; i < n; ++i) {
      unsigned char c = buf_[scroll_ + i];
      // One column for each byte, so the cursor arithmetic holds; the buffer keeps the real byte.
      shown[i] = c < 32 || c > 126 ? '?' : static_cast<char>(c);
    }
    std::memset(shown + n, ' ', width_ - n);
    s_.text(col_, row_, attr, std::string_view(shown, width_));
  }

  // Handles one key; true when it ends editing.
  bool handle(int key) {
    switch (key) {
      case keys::kLeft:
      case keys::kCtrlP:
        if (cursor_ > 0) left();
        return false;
      case keys::kRight:
      case keys::kCtrlN:
        if (cursor_ < length_ && ++cursor_ - scroll_ >= width_) ++scroll_;
        return false;
      case keys::kDelete:
      case keys::kCtrlD:
        if (cursor_ < length_) remove();
        return false;
      case keys::kBackspace:
      case keys::kDelete127:
        if (cursor_ > 0) {
          left();
          remove();
        }
        return false;
      case keys::kCtrlU:
        buf_[0] = '\0';
        length_ = cursor_ = scroll_ = 0;
        return false;
      case keys::kHome:
      case keys::kCtrlA: cursor_ = scroll_ = 0; return false;
      case keys::kEnd:
      case keys::kCtrlE:
        cursor_ = length_;
        scroll_ = std::max(length_ - width_ + 1, 0);
        return false;
      case keys::kEscape:
      case keys::kEnter: return true;
      case keys::kCtrlV: {
        // A literal character; a NUL or an extended key would end or
        // garble the text, so they are not taken.
        int c = s_.key();
        if (c > 0 && c < 256) insert(c);
        return false;
      }
    }
    if (key >= 32 && key <= 255) insert(key);
    return false;
  }

  void left() {
    if (--cursor_ < scroll_) scroll_ = cursor_;
  }

  void remove() {
    // The count takes in the NUL: in "abcd" at 1, three bytes move and leave "acd".
    std::memmove(buf_ + cursor_, buf_ + cursor_ + 1, length_ - cursor_);
    --length_;
  }

  void insert(int c) {
    if (smart_) {
      buf_[0] = '\0';
      length_ = cursor_ = scroll_ = 0;
    }
    // Tested after the smart default is cleared, so typing can replace a text that fills the
    // buffer; one byte stays for the NUL.
    if (length_ >= size_ - 1) return;
    std::memmove(buf_ + cursor_ + 1, buf_ + cursor_, length_ - cursor_ + 1);
    buf_[cursor_++] = static_cast<char>(c);
    ++length_;
    if (cursor_ - scroll_ >= width_) scroll_ = cursor_ - width_ + 1;
  }

  Screen& s_;
  int col_, row_, width_, size_;
  const Colors& colors_;
  char* buf_;
  int length_, cursor_ = 0, scroll_ = 0;
  bool smart_ = true;
};

}  // namespace

int edit(Screen& screen, int col, int row, int width, int size, const Colors& colors, char* buffer,
         std::span<const int> exit_keys) {
  // A field too wide to edit ends at once, as if left.
  if (width > kWidestField || width < 1) return keys::kEscape;
  screen.begin();
  int key = LineEditor(screen, col, row, width, size, colors, buffer).run(exit_keys);
  screen.end();
  return key;
}

}  // namespace vek::setup
