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
  struct stat st;
  if (::fstat(fd, &st) != 0) {
    ::close(fd);
    ::unlink(path.c_str());
    return false;
  }
  path_ = path;
  fd_ = fd;
  dev_ = st.st_dev;
  ino_ = st.st_ino;
  slot_ = cleanup::arm(path_, dev_, ino_);
  return true;
}

bool PrivateFile::rewind() { return fd_ >= 0 && ::lseek(fd_, 0, SEEK_SET) == 0; }

int PrivateFile::reopen(int flags) const {
  if (fd_ < 0) return -1;
  int fd = ::open(path_.c_str(), flags | O_NOFOLLOW | O_CLOEXEC);
  struct stat st;
  if (fd >= 0 && (::fstat(fd, &st) != 0 || st.st_dev != dev_ || st.st_ino != ino_)) {
    ::close(fd);
    fd = -1;
  }
  return fd;
}

void PrivateFile::remove() {
  if (fd_ < 0) return;
  cleanup::disarm(slot_);
  slot_ = -1;
  if (cleanup::names(path_.c_str(), dev_, ino_)) ::unlink(path_.c_str());
  ::close(fd_);
  fd_ = -1;
}

}  // namespace vek::core
