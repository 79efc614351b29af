// -s and -x: the classes of a directory, each into its own NAME.dir in the
// current directory.
#pragma once

#include "classmgr/directory.h"
#include "runtime/core/diagnostics.h"

namespace vek::classmgr {

struct Extraction {
  const char* only = nullptr;  // the class of -x; null for -s
  bool quiet = false;
  bool force = false;  // replace existing files
};

// Writes the progress lines to `console` and a refused class name to
// `diag`. Returns the exit status: 1 when a class was refused for its name,
// else 0; other failures end the run.
int extract(const Directory& d, const Extraction& what, io::Stream& console, core::Diagnostics& diag);

}  // namespace vek::classmgr
