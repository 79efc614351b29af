// The two temporary files of a run: the copy of the input that pass 2
// reads again, and the data segment written in pass 1. Their directory may
// be shared with other users, so they are created for the user alone and
// never through a symbolic link, used through the descriptors opened then,
// and removed however the run ends (also on SIGHUP, SIGINT, SIGQUIT and
// SIGTERM).
#pragma once

#include <sys/types.h>

#include <string>

namespace vek::cg {

class TempFile {
 public:
  // `slot` names its place in the signal handler's list (0 or 1).
  explicit TempFile(int slot) : slot_(slot) {}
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
  int slot_;
  std::string path_;
  int fd_ = -1;
  dev_t dev_ = 0;
  ino_t ino_ = 0;
};

// "vkcgexe.tmp" and "vkcgdata.tmp" in `directory`.
std::string copy_path(const std::string& directory);
std::string data_path(const std::string& directory);

}  // namespace vek::cg
