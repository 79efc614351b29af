// The environment the settings refer to, and the expansion of path values
// that begin with "~/", "$VEDO/" or "$VEKDIR/".
#pragma once

#include <string>

#include "setup/settings.h"

namespace vek::setup {

struct Environment {
  std::string vekdir, home;  // empty when not set
  bool dos = false;          // COMSPEC is set

  // VEKDIR, HOME and COMSPEC of the running program.
  static Environment from_process();
};

// path with its leading "~/", "$VEDO/" or "$VEKDIR/" replaced by HOME, the
// (itself expanded) base directory vedo-path or VEKDIR; other paths stay.
std::string expand(const char* path, const Settings& s, const Environment& env);

}  // namespace vek::setup
