/*
 * Drives the colour part of the setup from constant tables: a top menu leads to the colour menus,
 * the frame sets, and loading and saving of colour sets. Menu choices are plain indexes into
 * parallel tables, so the order of the entries carries meaning. One loop, repeat, runs the nested
 * menus and ends each at its last entry. The work is done on the settings in the session, and the
 * preview is called after each action so that the screen follows them.
 */
#include "setup/color_menus.h"

#include <string>
#include <string_view>

#include "setup/color_picker.h"
#include "setup/file_box.h"
#include "setup/line_editor.h"
#include "setup/messages.h"
#include "setup/rc_file.h"

namespace vek::setup {

namespace {

// One entry of a colour menu: the element the picker names and its
// setting. The last entry of every menu is its "Exit".
struct ColorEntry {
  Key key;
  const char* element;
};

// entries is one longer than colors, since "Exit" has no colour. Entry i of the one belongs to
// entry i of the other, so both must be changed together.
struct ColorMenu {
  std::span<const MenuEntry> entries;
  std::span<const ColorEntry> colors;
};

constexpr MenuEntry kEditorMenu[] = {
    {'t', "Text color"},        {'s', "Standout color"}, {'b', "Marked Block color"}, {'h', "Hotkey color"},
    {'l', "Status line color"}, {'m', "Message color"},  {'g', "Background color"},   {'x', "Exit"}};
constexpr ColorEntry kEditorColors[] = {{kTextColor, "editor text"},     {kStandoutColor, "standout text"},
                                        {kMarkColor, "marked block"},    {kHotkeyColor, "hotkey"},
                                        {kStatusColor, "status line"},   {kMessageColor, "message"},
                                        {kBackgroundColor, "background"}};

constexpr MenuEntry kMenuMenu[] = {
    {'t', "Menu text color"}, {'f', "Menu frame color"}, {'b', "Menu bar color"}, {'x', "Exit"}};
constexpr ColorEntry kMenuColors[] = {
    {kMenuColor, "menu text"}, {kMenuFrameColor, "menu frame"}, {kMenuBarColor, "menu bar"}};

constexpr MenuEntry kPromptMenu[] = {
    {'t', "Prompt text color"}, {'s', "Prompt smart default color"}, {'x', "Exit"}};
constexpr ColorEntry kPromptColors[] = {{kPromptColor, "prompt text"}, {kPromptDflColor, "smart default"}};

constexpr MenuEntry kFileBoxMenu[] = {
    {'f', "Filebox frame color"},         {'b', "Filebox background color"},    {'t', "Filebox text color"},
    {'s', "Filebox standout text color"}, {'e', "Filebox selection bar color"}, {'x', "Exit"}};
constexpr ColorEntry kFileBoxColors[] = {{kFboxFrameColor, "fbox frame"},
                                         {kFboxBgColor, "fbox background"},
                                         {kFboxTextColor, "fbox text"},
                                         {kFboxHighColor, "fbox standout text"},
                                         {kFboxBarColor, "fbox selection bar"}};

constexpr MenuEntry kFormMenu[] = {
    {'b', "Form text color"}, {'f', "Form field color"}, {'s', "Form selection bar color"}, {'x', "Exit"}};
constexpr ColorEntry kFormColorEntries[] = {
    {kFormColor, "form text"}, {kFormFieldColor, "form fields"}, {kFormBarColor, "form selection bar"}};

// Same order as the first five entries of kSetupMenu, whose index selects the menu here.
constexpr ColorMenu kColorMenus[] = {
    {kEditorMenu, kEditorColors},   {kMenuMenu, kMenuColors},       {kPromptMenu, kPromptColors},
    {kFileBoxMenu, kFileBoxColors}, {kFormMenu, kFormColorEntries},
};

constexpr MenuEntry kSetupMenu[] = {
    {'e', "Editor colors..."},  {'m', "Menu colors..."}, {'p', "Prompt colors..."},
    {'f', "Filebox colors..."}, {'o', "Form colors..."}, {'r', "Frame characters"},
    {'l', "Load color set"},    {'s', "Save color set"}, {'x', "Exit"}};
// Positions in kSetupMenu: 5, 6 and 7, right after the colour menus. An entry inserted before them
// shifts these values.
enum SetupChoice { kFrames = 5, kLoad, kSave };

constexpr MenuEntry kFrameMenu[] = {
    {'b', "Blank frame set"}, {'a', "ASCII frame set"}, {'i', "IBM frame set"}, {'x', "Exit"}};
// Parallel to kFrameMenu without its "Exit".
constexpr const char* kFrameSets[] = {kBlankFrame, kAsciiFrame, kIbmFrame};

// Has no "Exit" and is therefore shown with a single choose, not with repeat, which would take the
// last entry for the way out.
constexpr MenuEntry kOverwriteMenu[] = {{'c', "Choose different name"},
                                        {'o', "Overwrite existing color set"}};

constexpr int kPickerColumn = 8, kPickerRow = 4;

// Runs a menu again after every choice until its last entry ("Exit") is
// chosen or it is left; act does the work of a choice.
template <class Act>
void repeat(Session& s, std::span<const MenuEntry> entries, Act act) {
  // The last index never reaches act, so act may index tables that lack an entry for "Exit".
  int exit = static_cast<int>(entries.size()) - 1;
  for (int sel = 0;;) {
    int r = s.choose(entries, sel);
    if (r < 0 || r == exit) return;
    // Handed to the next choose, so that the menu comes up again with the entry just used.
    sel = r;
    act(r);
  }
}

void color_menu(Session& s, const ColorMenu& m) {
  repeat(s, m.entries, [&](int r) {
    const ColorEntry& c = m.colors[r];
    // The picker gets a reference into the settings, so Enter changes the setting at once and
    // Escape leaves it untouched. Each key in the colour tables must therefore name a setting that
    // word can find.
    pick_color(s.screen, kPickerColumn, kPickerRow, c.element, *s.settings.word(c.key),
               s.settings.number(kBackgroundColor) & 0xFF);
    s.preview();
  });
}

void load_color_set(Session& s) {
  char chosen[kFileBoxResult];
  std::string dir = expand(s.settings.text(kVedoPath), s.settings, s.env);
  const char* suffix = s.settings.number(kDosFlag) ? ".CS" : ".cs";
  // The returned path points into chosen, which must stay alive until the file has been read.
  const char* path = file_box(s.screen, s.sys, 10, 2, 40, 12, kOwnColors, kOwnFrame, "[Select Color Set]",
                              dir.c_str(), suffix, chosen);
  // Needed before the test of path, since the box has been on the screen even when nothing was
  // chosen.
  s.preview();
  if (!path) return;
  ReadResult r = read_settings(path, s.settings);
  if (r.status == ReadResult::CannotOpen) show(s.screen, Message::ColorSetOpen);
  if (r.status == ReadResult::BadLine) show(s.screen, Message::ColorSetInvalid, r.line);
  // Runs after a failed read as well as after a good one.
  s.preview();
}

// Asks for the name of a colour set on the top row; false when cancelled.
bool ask_name(Session& s, char (&name)[kTextSize]) {
  Screen& sc = s.screen;
  sc.blanks(0, 0, sc.columns(), 0x07);
  sc.text(0, 0, 0x07, "Color set name: ");
  // The prompt is 16 characters long; the field starts right behind it and takes the rest of the
  // row.
  int key = edit(sc, 16, 0, sc.columns() - 16, kTextSize, kOwnColors, name, {});
  // An empty name counts as cancelled, just like Escape.
  return key != keys::kEscape && name[0];
}

void save_color_set(Session& s) {
  // Declared outside the loop, so after "Choose different name" the editor is given the previous
  // name again. The suffix goes onto a copy and does not show up there.
  char name[kTextSize] = "";
  const char* suffix = s.settings.number(kDosFlag) ? ".CS" : ".cs";
  for (;;) {
    if (!ask_name(s, name)) break;
    // A colour set is known by its suffix; a name without it gets it.
    std::string file = name;
    // The comparison minds the case: with ".cs" the name blue becomes blue.cs and blue.cs stays,
    // but BLUE.CS would become BLUE.CS.cs.
    if (!std::string_view(file).ends_with(suffix)) file += suffix;
    if (file_exists(file)) {
      int r = s.choose(kOverwriteMenu);
      // Entry 0 asks for the name again, entry 1 falls through to the writing, and leaving the
      // menu gives up without writing.
      if (r == 0) continue;
      if (r != 1) break;
    }
    if (!write_settings(file, s.settings, FileKind::ColorSet)) show(s.screen, Message::ColorSetSave, file);
    break;
  }
  // Reached on every way out, cancelling included, because the name prompt has overwritten the top
  // row.
  s.preview();
}

}  // namespace

void color_setup(Session& s) {
  repeat(s, kSetupMenu, [&](int r) {
    switch (r) {
      case kFrames:
        repeat(s, kFrameMenu, [&](int f) {
          s.settings.set_text(kFrameCharacters, kFrameSets[f]);
          s.preview();
        });
        break;
      case kLoad: load_color_set(s); break;
      case kSave: save_color_set(s); break;
      // Gets 0 to 4 only: 5 to 7 have cases of their own, and 8, "Exit", ends repeat before the
      // call.
      default: color_menu(s, kColorMenus[r]);
    }
  });
}

}  // namespace vek::setup
