// The temporary file that holds the program between the passes. Its
// directory may be shared with other users, so it is created for the user
// alone and never through a symbolic link; it is removed again however the
// run ends.
#pragma once

#include <sys/types.h>

#include <string>

namespace vek::dpf {

class TempFile {
 public:
  TempFile() = default;
  ~TempFile() { remove(); }
  TempFile(const TempFile&) = delete;
  TempFile& operator=(const TempFile&) = delete;

  // Creates the file with permissions 0600. A stale regular file of the
  // user's own at the path is replaced; anything else there (a symbolic
  // link, a directory, another user's file) makes it fail.
  bool create(const std::string& path);
  int fd() const { return fd_; }
  // Back to the start, for reading what was written.
  bool rewind();
  // Closes the file and removes it, if the path still names it.
  void remove();

 private:
  std::string path_;
  int fd_ = -1;
  dev_t dev_ = 0;
  ino_t ino_ = 0;
};

}  // namespace vek::dpf
