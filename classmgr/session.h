// One run of vkcm: its streams, its tables and the mode it was asked for.
#pragma once

#include "classmgr/options.h"

namespace vek::classmgr {

// Runs the mode and returns the exit status; every failure is reported on
// standard error here.
int run(const Options& o);

}  // namespace vek::classmgr
