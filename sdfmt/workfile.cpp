#include "workfile.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>

namespace vek::sdfmt {

namespace {

// A signal handler cannot reach the run's state; what it needs to remove
// the file is kept here for it alone.
volatile std::sig_atomic_t g_armed = 0;
dev_t g_dev;
ino_t g_ino;
constexpr int kSignals[] = {SIGHUP, SIGINT, SIGQUIT, SIGTERM, SIGPIPE};

bool names(dev_t dev, ino_t ino) {
  struct stat st;
  return ::lstat(kWorkFile, &st) == 0 && st.st_dev == dev && st.st_ino == ino;
}

extern "C" void on_signal(int sig) {
  if (g_armed && names(g_dev, g_ino)) ::unlink(kWorkFile);
  ::signal(sig, SIG_DFL);
  ::raise(sig);
}

void arm(dev_t dev, ino_t ino) {
  g_dev = dev;
  g_ino = ino;
  g_armed = 1;
  for (int sig : kSignals) {
    struct sigaction old {};
    if (::sigaction(sig, nullptr, &old) == 0 && old.sa_handler == SIG_IGN) continue;
    struct sigaction sa {};
    sa.sa_handler = on_signal;
    sigemptyset(&sa.sa_mask);
    ::sigaction(sig, &sa, nullptr);
  }
}

int create_exclusive() {
  return ::open(kWorkFile, O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
}

}  // namespace

bool WorkFile::create() {
  remove();
  int fd = create_exclusive();
  if (fd < 0 && errno == EEXIST) {
    // Left by a run that could not clean up: replaced only when it is a
    // plain file of ours.
    struct stat st;
    if (::lstat(kWorkFile, &st) != 0 || !S_ISREG(st.st_mode) || st.st_uid != ::geteuid())
      return false;
    if (::unlink(kWorkFile) != 0 && errno != ENOENT) return false;
    fd = create_exclusive();
  }
  if (fd < 0) return false;
  struct stat st;
  if (::fstat(fd, &st) != 0) {
    ::close(fd);
    ::unlink(kWorkFile);
    return false;
  }
  fd_ = fd;
  dev_ = st.st_dev;
  ino_ = st.st_ino;
  arm(dev_, ino_);
  return true;
}

bool WorkFile::ours(int fd) const {
  struct stat st;
  return ::fstat(fd, &st) == 0 && st.st_dev == dev_ && st.st_ino == ino_;
}

int WorkFile::reopen() const {
  if (fd_ < 0) return -1;
  int fd = ::open(kWorkFile, O_RDONLY | O_NOFOLLOW | O_CLOEXEC);
  if (fd >= 0 && !ours(fd)) {
    ::close(fd);
    fd = -1;
  }
  return fd;
}

void WorkFile::remove() {
  if (fd_ < 0) return;
  g_armed = 0;
  if (names(dev_, ino_)) ::unlink(kWorkFile);
  ::close(fd_);
  fd_ = -1;
}

}  // namespace vek::sdfmt
