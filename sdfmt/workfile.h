// The work file "vksdfmt.tmp" in the current directory, which holds the
// body while the table of contents is not known yet. The directory may be
// shared, so the file is created for the user alone and never through a
// symbolic link, and it is removed however the run ends.
#pragma once

#include <sys/types.h>

namespace vek::sdfmt {

inline constexpr const char* kWorkFile = "vksdfmt.tmp";

class WorkFile {
 public:
  WorkFile() = default;
  ~WorkFile() { remove(); }
  WorkFile(const WorkFile&) = delete;
  WorkFile& operator=(const WorkFile&) = delete;

  // Creates the file, 0600. A stale plain file of the user's own is
  // replaced; anything else at the path makes it fail.
  bool create();
  int fd() const { return fd_; }
  // Opens the file again for reading, if the path still names it; -1
  // otherwise. The caller closes the handle.
  int reopen() const;
  // Closes and removes the file, if the path still names it.
  void remove();

 private:
  bool ours(int fd) const;

  int fd_ = -1;
  dev_t dev_ = 0;
  ino_t ino_ = 0;
};

}  // namespace vek::sdfmt
