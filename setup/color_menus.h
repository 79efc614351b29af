// The colour setup: the colour menus with their picker, the frame sets,
// and loading and saving colour sets.
#pragma once

#include "setup/session.h"

namespace vek::setup {

void color_setup(Session& s);

}  // namespace vek::setup
