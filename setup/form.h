// Forms: text labels, input fields, switches, choices and a done button in a
// framed box, moved between with the form's keys.
#pragma once

#include <span>

#include "setup/menu.h"
#include "setup/screen.h"
#include "setup/settings.h"

namespace vek::setup {

struct FormItem {
  char kind = 'T';                     // 'T' label, 'I' input, 'S' switch, 'M' choice, 'D' done
  int col = 0, row = 0;                // from the form's top-left corner
  Word* value = nullptr;               // S: the flag; M: the index of the choice
  char* buffer = nullptr;              // I: the text
  int width = 0, size = 0;             // I: display width, buffer size
  const char* text = nullptr;          // T, D: the text; S: shown when the flag is set
  const char* off = nullptr;           // S: shown when the flag is 0
  std::span<const MenuEntry> choices;  // M

  static FormItem label(int col, int row, const char* text) { return with_text('T', col, row, text); }
  static FormItem done(int col, int row, const char* text) { return with_text('D', col, row, text); }
  static FormItem input(int col, int row, char* buffer, int width, int size) {
    FormItem it = at('I', col, row);
    it.buffer = buffer;
    it.width = width;
    it.size = size;
    return it;
  }
  static FormItem toggle(int col, int row, Word* flag, const char* on, const char* off) {
    FormItem it = with_text('S', col, row, on);
    it.value = flag;
    it.off = off;
    return it;
  }
  static FormItem choice(int col, int row, Word* index, std::span<const MenuEntry> choices) {
    FormItem it = at('M', col, row);
    it.value = index;
    it.choices = choices;
    return it;
  }

 private:
  static FormItem at(char kind, int col, int row) {
    FormItem it;
    it.kind = kind;
    it.col = col;
    it.row = row;
    return it;
  }
  static FormItem with_text(char kind, int col, int row, const char* text) {
    FormItem it = at(kind, col, row);
    it.text = text;
    return it;
  }
};

// Next item, previous item, leave the form.
struct FormKeys {
  int next, previous, leave;
};
inline constexpr FormKeys kFormKeys = {keys::kDown, keys::kUp, keys::kEscape};
inline constexpr Colors kFormColors = {0x70, 0x70, 0x70, 0x07, 0x07};

// Runs the form until it is left. Null colours, frame or keys take the
// defaults: kFormColors, six blanks, kFormKeys.
void form(Screen& screen, int col, int row, int width, int height, const Colors* colors,
          const Colors* field_colors, Frame frame, const FormKeys* keys, std::span<FormItem> items);

}  // namespace vek::setup
