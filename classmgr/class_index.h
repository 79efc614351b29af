// The class index base/classes/CLASSNDX: one line "class:modules" for each
// installed class. Every change keeps the old index as CLASSND-.
#pragma once

#include <string>

namespace vek::classmgr {

// Puts the text of the file `ndx` in place of the class's line, or at the
// end when the index has none.
void merge_index_line(const std::string& base, const std::string& klass, const std::string& ndx);

// Drops the class's lines.
void remove_index_line(const std::string& base, const std::string& klass);

}  // namespace vek::classmgr
