// Whole files: whether one is there, and copying one.
#pragma once

#include <string>

namespace vek::classmgr {

// True when the directory holds an entry of that name, readable or not.
bool exists(const std::string& path);

// Copies `from` to `to` in 512-byte blocks; `to` is replaced only by a
// complete copy. Failures end the run ("cannot open file", "cannot create
// file", "file read error", "file write error").
void copy_file(const std::string& from, const std::string& to);

}  // namespace vek::classmgr
