// The preview screen: a mock-up of the environment's screen in the colours
// and frame set being edited.
#pragma once

#include "setup/screen.h"
#include "setup/settings.h"

namespace vek::setup {

void draw_preview(Screen& screen, const Settings& settings);

}  // namespace vek::setup
