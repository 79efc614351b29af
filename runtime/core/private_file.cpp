#include "private_file.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstring>

namespace vek::core {

namespace {

// A signal handler cannot reach a run's state, so the live files are kept
// here for it: a few fixed slots, each armed while its file exists.
struct Slot {
  char path[4096];
  dev_t dev;
  ino_t ino;
  volatile std::sig_atomic_t armed;
};
constexpr int kSlots = 4;
Slot g_slots[kSlots];
constexpr int kSignals[] = {SIGHUP, SIGINT, SIGQUIT, SIGTERM, SIGPIPE};

bool names(const char* path, dev_t dev, ino_t ino) {
  struct stat st;
  return ::lstat(path, &st) == 0 && st.st_dev == dev && st.st_ino == ino;
}

extern "C" void on_signal(int sig) {
  for (Slot& s : g_slots)
    if (s.armed && names(s.path, s.dev, s.ino)) ::unlink(s.path);
  ::signal(sig, SIG_DFL);
  ::raise(sig);
}

void catch_signals() {
  static bool caught = false;
  if (caught) return;
  caught = true;
  for (int sig : kSignals) {
    struct sigaction old {};
    // A signal the tool ignores (a closed pipe reported as a write error)
    // stays ignored.
    if (::sigaction(sig, nullptr, &old) == 0 && old.sa_handler == SIG_IGN) continue;
    struct sigaction sa {};
    sa.sa_handler = on_signal;
    sigemptyset(&sa.sa_mask);
    ::sigaction(sig, &sa, nullptr);
  }
}

int arm(const std::string& path, dev_t dev, ino_t ino) {
  if (path.size() >= sizeof g_slots[0].path) return -1;
  for (int i = 0; i < kSlots; ++i) {
    Slot& s = g_slots[i];
    if (s.armed) continue;
    std::memcpy(s.path, path.c_str(), path.size() + 1);
    s.dev = dev;
    s.ino = ino;
    s.armed = 1;
    catch_signals();
    return i;
  }
  return -1;
}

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
    if (::lstat(path.c_str(), &st) != 0 || !S_ISREG(st.st_mode) || st.st_uid != ::geteuid())
      return false;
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
  slot_ = arm(path_, dev_, ino_);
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
  if (slot_ >= 0) g_slots[slot_].armed = 0;
  slot_ = -1;
  if (names(path_.c_str(), dev_, ino_)) ::unlink(path_.c_str());
  ::close(fd_);
  fd_ = -1;
}

}  // namespace vek::core
