// A temporary file in a directory that other users may share: created for
// the user alone and never through a symbolic link, and removed however the
// run ends (normally, after an error, or on a terminating signal).
#pragma once

#include <string>

#include "runtime/core/signal_cleanup.h"

namespace vek::core {

class PrivateFile {
 public:
  PrivateFile() = default;
  PrivateFile(const PrivateFile&) = delete;
  PrivateFile& operator=(const PrivateFile&) = delete;

  // Creates the file at path with permissions 0600, for reading and
  // writing. A stale regular file of the user's own at the path is
  // replaced; anything else there (a symbolic link, a directory, another
  // user's file) makes it fail.
  bool create(const std::string& path);
  int fd() const { return file_.fd(); }
  const std::string& path() const { return file_.path(); }
  // Back to the start of the open handle.
  bool rewind();
  // Opens the file again by its path, only if the path still names this
  // file; −1 otherwise. The caller closes the handle.
  int reopen(int flags) const;
  // Closes the file and removes it, if the path still names it.
  void remove() { file_.remove(); }

 private:
  cleanup::Owned file_;  // removed when the PrivateFile goes
};

}  // namespace vek::core
