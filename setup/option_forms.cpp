/*
 * Builds each option form as an array of labels, fields and choices, runs it in the middle of the
 * screen and then draws the preview again. Items are given the settings' own buffers and words
 * where these hold the value as the form shows it. The zoom, the tab size and the target are held
 * differently, so they go through locals that are turned back into settings after the form
 * returns.
 */
#include "setup/option_forms.h"

#include <cstring>

#include "setup/form.h"
#include "runtime/classlib/vstring.h"

namespace vek::setup {

namespace {

// The entry's index is the value of the setting, so the order matters: 0 is Disabled and 1 is
// Enabled.
constexpr MenuEntry kOnOff[] = {{'d', "Disabled"}, {'e', "Enabled"}};
constexpr MenuEntry kInstallation[] = {{'b', "Vcode"}, {'n', "Native code"}};
constexpr MenuEntry kTarget[] = {{'t', "Vcode"}, {'n', "Native code"}};

constexpr int kZoomColumns = 64, kZoomRows = 18, kFullWidth = 80;

// Runs a form of the given size in the middle of the screen.
void centred_form(Session& s, int width, int height, std::span<FormItem> items) {
  // On 80 columns a form 54 wide starts at column 13.
  form(s.screen, (s.screen.columns() - width) / 2, (s.screen.rows() - height) / 2, width, height, &kOwnColors,
       &kOwnColors, kOwnFrame, &kFormKeys, items);
}

FormItem on_off(int row, Settings& st, Key k) { return FormItem::choice(28, row, st.word(k), kOnOff); }

}  // namespace

void global_options(Session& s) {
  Settings& st = s.settings;
  // The zoom has no key of its own: it counts as on when the screen in use has fewer than 80
  // columns.
  const bool zoomed = s.screen.columns() < kFullWidth;
  Word zoom = zoomed ? 1 : 0;
  FormItem items[] = {
      FormItem::label(5, 1, "Global Options"),
      FormItem::label(5, 3, "VEDO base directory"),
      FormItem::input(28, 3, st.buffer(kVedoPath), 20, 256),
      FormItem::label(5, 4, "VEK Installation"),
      FormItem::choice(28, 4, st.word(kVekNative), kInstallation),
      FormItem::label(5, 5, "Expert mode"),
      on_off(5, st, kExpertMode),
      FormItem::label(5, 6, "Palmtop zoom mode"),
      FormItem::choice(28, 6, &zoom, kOnOff),
      FormItem::done(24, 8, "[Done]"),
  };
  centred_form(s, 54, 10, items);
  // With the zoom off both before and after the form neither branch runs, so a size set otherwise,
  // such as 100 by 40, is kept.
  if (zoom) {
    st.set_number(kScreenColumns, kZoomColumns);
    st.set_number(kScreenRows, kZoomRows);
  } else if (zoomed) {
    // Turning the zoom off gives the screen its own size again.
    st.set_number(kScreenColumns, 0);
    st.set_number(kScreenRows, 0);
  }
  // The new size has to be taken over before the preview, which is laid out from the screen's
  // columns and rows.
  s.take_screen_size();
  s.preview();
}

void editor_options(Session& s) {
  Settings& st = s.settings;
  char tab[8];
  // The mask limits the number to 0 to 15, so it has two digits at most, like the field.
  str::numtostr(tab, st.number(kEditTabsize) & 15, 10);
  FormItem items[] = {
      FormItem::label(5, 1, "Editor Options"),
      FormItem::label(5, 3, "Asynchronous mode"),
      on_off(3, st, kEditAsyncmode),
      FormItem::label(5, 4, "Allow control chars"),
      on_off(4, st, kEditShowctl),
      FormItem::label(5, 5, "Visual blocks"),
      on_off(5, st, kEditVisualblocks),
      FormItem::label(5, 6, "Autoindent"),
      on_off(6, st, kEditAutoindent),
      FormItem::label(5, 7, "Autosave on Compile"),
      on_off(7, st, kEditAutosave),
      FormItem::label(5, 8, "Autocompile on Run"),
      on_off(8, st, kEditAutocompile),
      FormItem::label(5, 9, "Tab Size (chars)"),
      FormItem::input(28, 9, tab, 2, 2),
      FormItem::done(17, 11, "[Done]"),
  };
  centred_form(s, 40, 13, items);
  // Only the low four bits count: 12 stays 12 and 20 becomes 4. A result of 0, which 16 gives too,
  // leaves the old tab size in place.
  if (Word n = str::strtonum(tab, 10) & 15) st.set_number(kEditTabsize, n);
  s.preview();
}

void compiler_options(Session& s) {
  Settings& st = s.settings;
  // Any target text other than exactly "Vcode" shows as the second entry, Native code.
  Word target = std::strcmp(st.text(kVekTarget), "Vcode") == 0 ? 0 : 1;
  FormItem items[] = {
      FormItem::label(5, 1, "VEK Compiler Options"),
      FormItem::label(5, 3, "Binary directory"),
      FormItem::input(28, 3, st.buffer(kVekBindir), 20, 128),
      FormItem::label(5, 4, "Class directory"),
      FormItem::input(28, 4, st.buffer(kVekClassdir), 20, 128),
      FormItem::label(5, 5, "Library directory"),
      FormItem::input(28, 5, st.buffer(kVekLibdir), 20, 128),
      FormItem::label(5, 6, "Temporary directory"),
      FormItem::input(28, 6, st.buffer(kVekTmpdir), 20, 128),
      FormItem::label(5, 7, "Target"),
      FormItem::choice(28, 7, &target, kTarget),
      FormItem::label(5, 8, "Vcode optimization"),
      on_off(8, st, kVekOptimize),
      FormItem::label(5, 9, "Dead procedure filter"),
      on_off(9, st, kVekDpfilter),
      FormItem::label(5, 10, "Additional flags"),
      FormItem::input(28, 10, st.buffer(kVekFlags), 20, 128),
      FormItem::done(22, 12, "[Done]"),
  };
  centred_form(s, 54, 14, items);
  st.set_text(kVekTarget, target == 1 ? "l" : "Vcode");
  s.preview();
}

}  // namespace vek::setup
