#include "runtime/core/private_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include "runtime/core/signal_cleanup.h"

namespace vek::core {

namespace {

int create_exclusive(const char* path) {
  return ::open(path, O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
}

}  // namespace

bool PrivateFile::create(const std::string& path) {
  remove();
  int fd = create_exclusive(path.c_str());
  if (fd < 0 && errno == EEXIST) {
    // Left behind by an earlier run that could not clean up: replaced only
    // when it is a plain file of ours.
    struct stat st;
    if (::lstat(path.c_str(), &st) != 0 || !S_ISREG(st.st_mode) || st.st_uid != ::geteuid()) return false;
    if (::unlink(path.c_str()) != 0 && errno != ENOENT) return false;
    fd = create_exclusive(path.c_str());
  }
  if (fd < 0) return false;
  if (!file_.own(path, fd)) {
    ::unlink(path.c_str());
    return false;
  }
  return true;
}

bool PrivateFile::rewind() { return fd() >= 0 && ::lseek(fd(), 0, SEEK_SET) == 0; }

int PrivateFile::reopen(int flags) const {
  if (fd() < 0) return -1;
  int fd = ::open(path().c_str(), flags | O_NOFOLLOW | O_CLOEXEC);
  if (fd >= 0 && !file_.same(fd)) {
    ::close(fd);
    fd = -1;
  }
  return fd;
}

}  // namespace vek::core
