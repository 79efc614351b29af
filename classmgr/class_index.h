// The class index base/classes/CLASSNDX: one line "class:modules" for each
// installed class. Every change keeps the old index as CLASSND-.
#pragma once

#include <string>

#include "classmgr/files.h"

namespace vek::classmgr {

std::string index_path(const std::string& base);

// Adds to `change` the backup of the index and the new index: the class's
// lines replaced by the text of the file `ndx` (appended when there was
// none), or dropped when `ndx` is null. The caller holds the index's lock
// until the change is committed.
void stage_index(Staged& change, const std::string& base, const std::string& klass, const std::string* ndx);

}  // namespace vek::classmgr
