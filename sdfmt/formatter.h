// One run of vksdfmt: the document on standard input becomes HTML (on
// standard output or in page files) or a re-formatted document.
#pragma once

#include "runtime/core/diagnostics.h"
#include "sdfmt/options.h"

namespace vek::sdfmt {

// The exit code: 0, or 1 after a failure, which is reported once the work
// file is gone.
int run(const Settings& s, core::Diagnostics& diag);

}  // namespace vek::sdfmt
