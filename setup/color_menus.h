// The colour setup: the colour menus with their picker, the frame sets,
// and loading and saving colour sets.
#pragma once

#include "session.h"

namespace vek::setup {

void color_setup(Session& s);

}  // namespace vek::setup
