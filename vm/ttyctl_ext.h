// The TTYCtl extension: an 80 × 25 console screen with attributes, row
// scrolling and the keyboard, for Vcode programs.
#pragma once

#include <cstdint>
#include <span>

#include "vm/extension.h"
#include "runtime/ttyctl/screen.h"

namespace vek::vm {

struct TtyState {
  static constexpr int kColumns = 80, kLines = 25;
  ttyctl::Screen screen;
  bool colour = false;               // colour mode, set by ttyctl_init
  uint8_t attr = 0x07;               // the attribute in effect
  int col = 0, row = 0;              // the cursor
  int saved_col = 0, saved_row = 0;  // where the last ttyctl_move put it
  bool hooked = false;               // the terminal is given back when the run ends
};

std::span<const Entry> ttyctl_procedures();

}  // namespace vek::vm
