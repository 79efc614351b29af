// -i and -u: the files of a class under the base directory, and its line
// in the class index.
#pragma once

#include <string>

#include "classmgr/options.h"
#include "runtime/classlib/viostream.h"

namespace vek::classmgr {

// The -b directory, else $VEKDIR; "cannot find VEK base dir" without either.
std::string base_directory(const Options& o);

// Copies NAME.cls, NAME.dir and, where present, NAME.o and NAME.x from the
// current directory and merges NAME.ndx into the index, all or nothing;
// without NAME.ndx (and unless quiet) writes a warning to `console`. A
// class name that is no plain file name is refused.
void install(const std::string& klass, const std::string& base, bool quiet, io::Stream& console);

// Deletes the class's index line, then its files.
void uninstall(const std::string& klass, const std::string& base);

}  // namespace vek::classmgr
