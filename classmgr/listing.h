// -l: a class directory as text, one line per entry.
#pragma once

#include "classmgr/directory.h"

namespace vek::classmgr {

// "%6D%6D name<TAB>FLAGS|..." and CR LF for every entry.
void list(const Directory& d, io::Stream& out);

}  // namespace vek::classmgr
