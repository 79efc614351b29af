// The three option forms: global, editor and compiler settings.
#pragma once

#include "setup/session.h"

namespace vek::setup {

void global_options(Session& s);
void editor_options(Session& s);
void compiler_options(Session& s);

}  // namespace vek::setup
