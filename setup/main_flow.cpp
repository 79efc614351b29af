#include "setup/main_flow.h"

#include <string>

#include "setup/color_menus.h"
#include "setup/messages.h"
#include "setup/option_forms.h"
#include "setup/rc_file.h"
#include "setup/session.h"

namespace vek::setup {

namespace {

constexpr MenuEntry kMainMenu[] = {{'g', "Global setup..."},   {'e', "Editor setup..."},
                                   {'c', "Compiler setup..."}, {'o', "Color setup..."},
                                   {'s', "Save and exit"},     {'x', "Exit without saving"}};
enum MainChoice { kGlobal, kEditor, kCompiler, kColor, kSave, kQuit };

constexpr MenuEntry kSaveMenu[] = {{'r', "Replace default configuration"},
                                   {'s', "Save as local configuration"}};
constexpr MenuEntry kQuitMenu[] = {{'y', "[Y] Quit (lose changes)"}, {'n', "[N] Do not quit"}};

constexpr int kWidestScreen = 128;

// Saves the rc file where the user says; true when the program ends. Leaving
// the menu ends it without saving; a failed save keeps the changes for
// another try instead of losing them on the way out.
bool save(Session& s) {
  int r = s.choose(kSaveMenu);
  if (r < 0) return true;
  std::string path = r == 0 ? default_rc_file(s.env) : kLocalRcFile;
  if (write_settings(path, s.settings, FileKind::Config)) return true;
  show(s.screen, Message::SaveError);
  s.preview();
  return false;
}

int main_menu(Session& s) {
  for (int sel = kGlobal;;) {
    int r = s.choose(kMainMenu, sel);
    if (r >= 0) sel = r;
    switch (r) {
      case kGlobal: global_options(s); break;
      case kEditor: editor_options(s); break;
      case kCompiler: compiler_options(s); break;
      case kColor: color_setup(s); break;
      case kSave:
        if (save(s)) return 0;
        break;
      default:  // "Exit without saving" or the menu left
        if (s.choose(kQuitMenu) == 0) return 0;
        sel = kQuit;
    }
  }
}

// Ends the run early: the message on the message line, and for standard
// error.
int fail(Session& s, std::string* fatal, Message m, str::Arg arg = 0) {
  show(s.screen, m, arg);
  *fatal = message_text(m, arg);
  return 1;
}

}  // namespace

int run_setup(Terminal& tty, const Environment& env, std::string* fatal) {
  Session s(tty, env);
  s.settings.reset(env.dos);
  if (env.dos) s.settings.set_number(kDosFlag, 0xFFFF);
  std::string rc = rc_file_to_read(env);
  // A bad line stops the run before anything can be saved over the file
  // with the settings after it lost.
  ReadResult r = read_settings(rc.c_str(), s.settings);
  if (r.status == ReadResult::BadLine) return fail(s, fatal, Message::ConfigError, r.line);
  if (s.take_screen_size() > kWidestScreen) return fail(s, fatal, Message::ScreenTooWide);
  s.preview();
  return main_menu(s);
}

}  // namespace vek::setup
