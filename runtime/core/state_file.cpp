#include "runtime/core/state_file.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <thread>

#include "runtime/core/signal_cleanup.h"

namespace vek::core {

int open_state_file(const char* path) {
  // O_NONBLOCK only for the open itself: a FIFO would wait there for a
  // writer, a regular file reads the same with or without it.
  int fd = ::open(path, O_RDONLY | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) return errno == ENXIO ? kNotRegular : -1;  // a socket
  struct stat st;
  if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
    ::close(fd);
    return kNotRegular;
  }
  ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK);
  return fd;
}

namespace {

// Opens the lock file, making it when it is not there: never through a
// symbolic link, never waiting on a FIFO, and only a regular file. Read
// access suffices for flock, so a lock file another user made serves too.
int open_lock_file(const std::string& path, struct stat& st) {
  int fd = ::open(path.c_str(), O_RDONLY | O_CREAT | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC, 0666);
  if (fd < 0) return -1;
  if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
    ::close(fd);
    return -1;
  }
  return fd;
}

}  // namespace

bool FileLock::acquire(const std::string& path, std::chrono::milliseconds wait) {
  release();
  using Clock = std::chrono::steady_clock;
  const auto deadline = Clock::now() + wait;
  const std::string lock = path + ".lck";
  auto pause = std::chrono::milliseconds(1);
  for (;;) {
    struct stat st;
    int fd = open_lock_file(lock, st);
    if (fd < 0) return false;
    // The holder removes the lock file before it lets go: a lock on a file
    // that no longer has the name locks nothing, so then start again.
    for (;;) {
      const bool locked = ::flock(fd, LOCK_EX | LOCK_NB) == 0;
      const int why = errno;
      if (!cleanup::names(lock.c_str(), st.st_dev, st.st_ino)) break;
      if (locked) return file_.own(lock, fd);
      if ((why != EWOULDBLOCK && why != EINTR) || Clock::now() >= deadline) {
        ::close(fd);
        return false;
      }
      std::this_thread::sleep_for(pause);
      pause = std::min(pause * 2, std::chrono::milliseconds(32));
    }
    ::close(fd);
    if (Clock::now() >= deadline) return false;
  }
}

}  // namespace vek::core
