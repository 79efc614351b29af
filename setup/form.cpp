/*
 * Draws a framed form and works through its items one at a time until the leave key or Escape.
 * run() hands the current item to edit_item(), which returns the key that ended it, and step()
 * turns a move into the next item. Input text goes to edit() and choices to menu(); the form calls
 * begin() again after each before it draws. Values change straight through the item pointers, so
 * leaving with Escape undoes nothing.
 */
#include "setup/form.h"

#include <algorithm>
#include <cstring>

#include "setup/line_editor.h"

namespace vek::setup {

namespace {

constexpr int kWidestForm = 128;
constexpr size_t kMostChoices = 99;

Word logical_not(Word w) { return w ? 0 : 0xFFFF; }

class Form {
 public:
  Form(Screen& screen, int col, int row, int width, int height, const Colors& colors,
       const Colors& field_colors, Frame frame, const FormKeys& keys, std::span<FormItem> items)
      : s_(screen),
        col_(col),
        row_(row),
        right_(col + width),
        bottom_(row + height),
        colors_(colors),
        field_(field_colors),
        frame_(frame),
        keys_(keys),
        items_(items) {}

  void run() {
    draw();
    int count = static_cast<int>(items_.size());
    int cur = 0;
    while (cur < count && items_[cur].kind == 'T') ++cur;
    if (cur == count) return;  // nothing to edit
    for (;;) {
      int k = edit_item(items_[cur]);
      // Any other key, such as Enter in an input field with the default keys, selects the same
      // item again.
      if (k == keys_.next || k == keys::kTab) {
        cur = step(cur, 1);
      } else if (k == keys_.previous) {
        cur = step(cur, -1);
      } else if (k == keys_.leave || k == keys::kEscape) {
        return;
      }
    }
  }

 private:
  // The next item in direction d that is not a label, wrapping around; the
  // same item when there is no other.
  int step(int cur, int d) {
    int n = static_cast<int>(items_.size());
    // Adding n keeps the index from going negative: from 0 back in 4 items, (0 - 1 + 4) % 4 is 3.
    for (int i = (cur + d + n) % n; i != cur; i = (i + d + n) % n)
      if (items_[i].kind != 'T') return i;
    return cur;
  }

  int x(const FormItem& it) const { return col_ + it.col; }
  int y(const FormItem& it) const { return row_ + it.row; }

  void draw() {
    s_.framed_box(col_, row_, right_, bottom_, colors_[kArea], colors_[kFrame], frame_);
    for (const auto& it : items_) draw_item(it, it.kind == 'T' ? kLabel : kValue);
  }

  void draw_item(const FormItem& it, ColorIndex c) {
    int attr = colors_[c];
    switch (it.kind) {
      case 'T':
      case 'D': s_.text(x(it), y(it), attr, it.text); break;
      case 'I': {
        // Only the text: the line editor blanks the rest of the field.
        size_t n = std::min<size_t>(std::strlen(it.buffer), std::max(it.width, 0));
        s_.text(x(it), y(it), attr, std::string_view(it.buffer, n));
        break;
      }
      case 'S': {
        // Blanks the wider of the two texts, so a short one leaves no tail of the other.
        s_.blanks(x(it), y(it), static_cast<int>(std::max(std::strlen(it.text), std::strlen(it.off))), attr);
        s_.text(x(it), y(it), attr, *it.value ? it.text : it.off);
        break;
      }
      case 'M':
        // A value outside the choices (from a hand-written rc file) shows
        // nothing and stays until a choice is made.
        if (*it.value < it.choices.size()) s_.text(x(it), y(it), attr, it.choices[*it.value].text);
        break;
    }
  }

  int edit_item(FormItem& it) {
    if (it.kind == 'I') {
      const int exits[] = {keys::kTab, keys_.next, keys_.previous, keys_.leave};
      int k = edit(s_, x(it), y(it), it.width, it.size, field_, it.buffer, exits);
      s_.begin();
      draw_item(it, kValue);
      return k;
    }
    // A switch, a choice or the done button: selected until a key comes.
    draw_item(it, kSelected);
    int k = s_.key_at(x(it), y(it));
    bool taken = k == keys::kEnter || k == keys::kRight;
    switch (it.kind) {
      case 'S':
        if (taken) {
          *it.value = logical_not(*it.value);
          draw_item(it, kSelected);
        }
        break;
      case 'M':
        if (taken) {
          // choose() redraws the whole form, this item included, so the redraw at the end is
          // skipped.
          choose(it);
          return k;
        }
        break;
      case 'D':
        // Done acts as the leave key, which makes run() return.
        if (taken) k = keys_.leave;
        break;
    }
    draw_item(it, kValue);
    return k;
  }

  // The choice popup, placed beside the item inside the form's rows.
  void choose(FormItem& it) {
    auto choices = it.choices.first(std::min(it.choices.size(), kMostChoices));
    int n = static_cast<int>(choices.size());
    // Centres the list on the item, then pulls the box of n + 2 rows up to end by bottom_: y 10, n
    // 4 and bottom_ 12 give 8, then 6. The row_ test comes last, so a list taller than the form
    // starts at its top and runs on below.
    int top = y(it) - n / 2;
    if (top + n + 2 > bottom_) top = bottom_ - n - 2;
    if (top < row_) top = row_;
    int r = menu(s_, x(it), top, *it.value, 0, field_, frame_, choices);
    s_.begin();
    // A negative result, from leaving the menu or an entry too wide, keeps the old value.
    if (r >= 0) *it.value = static_cast<Word>(r);
    draw();
  }

  Screen& s_;
  int col_, row_, right_, bottom_;
  const Colors& colors_;
  const Colors& field_;
  Frame frame_;
  const FormKeys& keys_;
  std::span<FormItem> items_;
};

}  // namespace

void form(Screen& screen, int col, int row, int width, int height, const Colors* colors,
          const Colors* field_colors, Frame frame, const FormKeys* keys, std::span<FormItem> items) {
  if (width >= kWidestForm) return;
  const Colors& c = colors ? *colors : kFormColors;
  screen.begin();
  // Null field colours follow the form's own colours, whichever those are.
  Form(screen, col, row, width, height, c, field_colors ? *field_colors : c, frame ? frame : "      ",
       keys ? *keys : kFormKeys, items)
      .run();
  screen.end();
}

}  // namespace vek::setup
