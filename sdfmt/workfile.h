// The work file "vksdfmt.tmp" in the current directory, which holds the
// body while the table of contents is not known yet. The directory may be
// shared, so it is a private file: created for the user alone, never
// through a symbolic link, and removed however the run ends.
#pragma once

#include <fcntl.h>

#include "runtime/core/private_file.h"

namespace vek::sdfmt {

inline constexpr const char* kWorkFile = "vksdfmt.tmp";

class WorkFile : public core::PrivateFile {
 public:
  bool create() { return PrivateFile::create(kWorkFile); }
  // The file opened again for reading, if the path still names it; −1
  // otherwise. The caller closes the handle.
  int reopen() const { return PrivateFile::reopen(O_RDONLY); }
};

}  // namespace vek::sdfmt
