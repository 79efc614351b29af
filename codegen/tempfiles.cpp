#include "tempfiles.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstring>

namespace vek::cg {

namespace {

// A signal handler cannot reach the run's state, so the paths of the live
// temporary files are kept here for it alone.
constexpr int kSlots = 2;
char g_paths[kSlots][4096];
volatile std::sig_atomic_t g_armed[kSlots] = {};
constexpr int kSignals[] = {SIGHUP, SIGINT, SIGQUIT, SIGTERM};

extern "C" void on_signal(int sig) {
  for (int i = 0; i < kSlots; ++i)
    if (g_armed[i]) ::unlink(g_paths[i]);
  ::signal(sig, SIG_DFL);
  ::raise(sig);
}

void arm(int slot, const std::string& path) {
  if (path.size() >= sizeof g_paths[slot]) return;
  std::memcpy(g_paths[slot], path.c_str(), path.size() + 1);
  g_armed[slot] = 1;
  for (int sig : kSignals) {
    struct sigaction old {};
    if (::sigaction(sig, nullptr, &old) == 0 && old.sa_handler == SIG_IGN) continue;
    struct sigaction sa {};
    sa.sa_handler = on_signal;
    sigemptyset(&sa.sa_mask);
    ::sigaction(sig, &sa, nullptr);
  }
}

int create_exclusive(const char* path) {
  return ::open(path, O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
}

}  // namespace

std::string copy_path(const std::string& directory) { return directory + "/vkcgexe.tmp"; }
std::string data_path(const std::string& directory) { return directory + "/vkcgdata.tmp"; }

bool TempFile::create(const std::string& path) {
  remove();
  int fd = create_exclusive(path.c_str());
  if (fd < 0 && errno == EEXIST) {
    // Left by a run that could not clean up: replaced only when it is a
    // plain file of ours.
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
  arm(slot_, path_);
  return true;
}

bool TempFile::rewind() { return fd_ >= 0 && ::lseek(fd_, 0, SEEK_SET) == 0; }

void TempFile::remove() {
  if (fd_ < 0) return;
  g_armed[slot_] = 0;
  struct stat st;
  if (::lstat(path_.c_str(), &st) == 0 && st.st_dev == dev_ && st.st_ino == ino_)
    ::unlink(path_.c_str());
  ::close(fd_);
  fd_ = -1;
}

}  // namespace vek::cg
