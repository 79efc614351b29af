// The state of one run of vedoconf: the settings being edited, the
// environment they refer to, the screen and the System library.
#pragma once

#include <span>

#include "setup/menu.h"
#include "setup/paths.h"
#include "setup/screen.h"
#include "setup/settings.h"
#include "runtime/system/system.h"

namespace vek::setup {

// vedoconf draws its own widgets in these, whatever the settings say.
inline constexpr Colors kOwnColors = {0x07, 0x07, 0x07, 0x0F, 0x70};
inline constexpr Frame kOwnFrame = "++++-|";

struct Session {
  Session(Terminal& tty, Environment environment)
      : env(std::move(environment)), screen(tty, tty.columns(), tty.lines()) {}

  // The screen size in use: the settings, or the terminal's where they are
  // 0, and never more than the terminal shows, so that the program's own
  // menus stay in sight. Returns the width the settings ask for.
  int take_screen_size();
  // One of the program's menus, placed at the right of the screen; the
  // preview is drawn again afterwards.
  int choose(std::span<const MenuEntry> entries, int selected = 0);
  void preview();

  Settings settings;
  Environment env;
  Screen screen;
  system::System sys;
};

}  // namespace vek::setup
