// The files that tools keep from one run to the next (CLASSDIR, CLASSNDX,
// LIBDIR): read only when they are regular files, and rewritten from their
// old contents only under a lock, so that two runs at the same time do not
// lose each other's update.
#pragma once

#include <chrono>
#include <string>

#include "runtime/core/signal_cleanup.h"

namespace vek::core {

// What open_state_file gives for a name that stands for something else
// than a regular file (a FIFO, a device, a directory, a socket).
inline constexpr int kNotRegular = -2;

// Opens the file for reading without waiting on whatever stands at the
// name (a FIFO nobody writes to): the handle, −1 when the name cannot be
// opened (it is absent or unreadable), or kNotRegular.
int open_state_file(const char* path);

// An advisory lock on the state file `path`, held through the file
// path + ".lck" beside it. The lock file holds no data: it is made when the
// lock is taken and removed when it is let go, and one left by a killed run
// is harmless (it is taken over, or may be deleted while no run is going).
class FileLock {
 public:
  // How long a run waits for another to let go: far longer than any update
  // takes, short enough that a stuck holder is reported.
  static constexpr std::chrono::milliseconds kWait{30000};

  FileLock() = default;
  FileLock(const FileLock&) = delete;
  FileLock& operator=(const FileLock&) = delete;

  // Takes the lock, waiting up to `wait` while another process holds it.
  // False when the wait runs out or the lock file cannot be had: anything
  // else than a regular file at its name (a symbolic link is never
  // followed), or a directory where it cannot be made.
  bool acquire(const std::string& path, std::chrono::milliseconds wait = kWait);
  // Removes the lock file and lets the lock go (removed while still held,
  // so that no one locks it after us); also when the run ends by an
  // exception or a terminating signal.
  void release() { file_.remove(); }
  bool held() const { return file_.fd() >= 0; }

 private:
  cleanup::Owned file_;  // the lock file, locked through its handle
};

}  // namespace vek::core
