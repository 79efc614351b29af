#include "runtime/core/replace.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <vector>

#include "runtime/core/signal_cleanup.h"

namespace vek::core {

Replacement::Replacement(std::string target) : target_(std::move(target)) {
  std::string dir = ".";
  auto slash = target_.rfind('/');
  if (slash != std::string::npos) dir = slash == 0 ? "/" : target_.substr(0, slash);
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
  // one gets the mode an ordinary create would give it.
  struct stat st;
  if (::stat(target_.c_str(), &st) == 0) {
    fchmod(fd_, st.st_mode & 07777);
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
  const bool done = ::close(fd) == 0 && ::rename(temp_.c_str(), target_.c_str()) == 0;
  if (!done) ::unlink(temp_.c_str());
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
