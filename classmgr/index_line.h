// -n: the class index line of a class, "base:" and the modules it needs.
#pragma once

#include <string_view>

#include "classmgr/directory.h"

namespace vek::classmgr {

// Writes base, ':', the modules whose markers the directory holds (each
// once, in entry order, without base itself), joined by ',', and a LF.
void write_index_line(const Directory& d, std::string_view base, io::Stream& out);

}  // namespace vek::classmgr
