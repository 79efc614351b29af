// Files that a terminating signal must not leave behind. A signal handler
// cannot reach a run's state, so the live files are kept in a few fixed
// slots that it walks; a file is removed only while its path still names
// it.
#pragma once

#include <signal.h>
#include <sys/types.h>

#include <string>

namespace vek::core::cleanup {

// Arms a slot for the file at path with that device and inode and, the
// first time, catches the terminating signals the process does not
// ignore. The slot, or −1 when none is free (the file is then left to the
// normal cleanup).
int arm(const std::string& path, dev_t dev, ino_t ino);
// The file is gone or kept: the handler leaves it alone.
void disarm(int slot);
// True when path names the file with that device and inode.
bool names(const char* path, dev_t dev, ino_t ino);

// A file of the run's own, open at `path`: armed from the moment it is
// owned, and removed (while the path still names it) when the run is done
// with it.
class Owned {
 public:
  Owned() = default;
  ~Owned() { remove(); }
  Owned(const Owned&) = delete;
  Owned& operator=(const Owned&) = delete;

  // Takes the handle `fd` of the file at path; false (and the handle
  // closed) when it cannot be told apart from other files.
  bool own(const std::string& path, int fd);
  int fd() const { return fd_; }
  const std::string& path() const { return path_; }
  // True when the handle `fd` is open on this file.
  bool same(int fd) const;
  // True when the path still names the file.
  bool named() const { return fd_ >= 0 && names(path_.c_str(), dev_, ino_); }
  // Removes the file, if the path still names it, and closes the handle.
  void remove();

 private:
  std::string path_;
  int fd_ = -1;
  dev_t dev_ = 0;
  ino_t ino_ = 0;
  int slot_ = -1;
};

// Holds back the terminating signals for a few steps that must not be cut
// in two (the files of one change renamed into place); a signal that comes
// meanwhile takes effect when the hold ends.
class Held {
 public:
  Held();
  ~Held();
  Held(const Held&) = delete;
  Held& operator=(const Held&) = delete;

 private:
  sigset_t before_;
};

}  // namespace vek::core::cleanup
