#include "runtime/core/replace.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <vector>

#include "runtime/core/signal_cleanup.h"

namespace vek::core {

namespace {

// A file system that has no way to sync (some network and user-space ones)
// has done what it can.
bool sync(int fd) { return ::fsync(fd) == 0 || errno == EINVAL || errno == ENOTSUP || errno == ENOSYS; }

}  // namespace

std::string Replacement::directory() const {
  auto slash = target_.rfind('/');
  if (slash == std::string::npos) return ".";
  return slash == 0 ? "/" : target_.substr(0, slash);
}

void Replacement::sync_directory() const {
  int fd = ::open(directory().c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return;
  sync(fd);
  ::close(fd);
}

Replacement::Replacement(std::string target) : target_(std::move(target)) {
  const std::string dir = directory();
  auto slash = target_.rfind('/');
  std::string base = slash == std::string::npos ? target_ : target_.substr(slash + 1);
  std::string tmpl = dir + "/." + base + ".XXXXXX";
  std::vector<char> b(tmpl.begin(), tmpl.end());
  b.push_back('\0');
  fd_ = mkstemp(b.data());
  if (fd_ < 0) return;
  temp_ = b.data();
  struct stat own;
  if (::fstat(fd_, &own) == 0) slot_ = cleanup::arm(temp_, own.st_dev, own.st_ino);
  // mkstemp makes the file private; a replaced file keeps its mode, a new
  // one gets the mode an ordinary create would give it. The set-user and
  // set-group bits stay behind: they belonged to the old contents.
  struct stat st;
  if (::stat(target_.c_str(), &st) == 0) {
    fchmod(fd_, st.st_mode & 07777 & ~(S_ISUID | S_ISGID));
  } else {
    mode_t mask = umask(0);
    umask(mask);
    fchmod(fd_, 0666 & ~mask);
  }
}

Replacement::~Replacement() { abandon(); }

bool Replacement::commit() {
  if (fd_ < 0) return false;
  int fd = fd_;
  fd_ = -1;
  // The contents reach the disk before the name does, so that after a
  // power loss the target is the old file or the new one, never an empty
  // one; then the directory, so that the new name stays.
  const bool synced = sync(fd);
  const bool done = ::close(fd) == 0 && synced && ::rename(temp_.c_str(), target_.c_str()) == 0;
  if (!done) ::unlink(temp_.c_str());
  if (done) sync_directory();
  // Only now: until the rename the handler must remove the file, after it
  // the temporary name names nothing.
  cleanup::disarm(slot_);
  slot_ = -1;
  temp_.clear();
  return done;
}

void Replacement::abandon() {
  if (fd_ >= 0) ::close(fd_);
  fd_ = -1;
  if (!temp_.empty()) ::unlink(temp_.c_str());
  cleanup::disarm(slot_);
  slot_ = -1;
  temp_.clear();
}

}  // namespace vek::core
