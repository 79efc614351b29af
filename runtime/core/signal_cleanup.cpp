#include "runtime/core/signal_cleanup.h"

#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <csignal>
#include <cstring>

namespace vek::core::cleanup {

namespace {

struct Slot {
  char path[4096];
  dev_t dev;
  ino_t ino;
  volatile std::sig_atomic_t armed;
};
constexpr int kSlots = 16;
Slot g_slots[kSlots];
constexpr int kSignals[] = {SIGHUP, SIGINT, SIGQUIT, SIGTERM, SIGPIPE};
constexpr int kCount = sizeof kSignals / sizeof kSignals[0];
struct sigaction g_before[kCount];  // what each signal did before

// The files go, then the signal does what it did before (a terminal
// library's own cleanup, or the default end), once the handler returns.
extern "C" void on_signal(int sig) {
  for (Slot& s : g_slots)
    if (s.armed && names(s.path, s.dev, s.ino)) ::unlink(s.path);
  for (int i = 0; i < kCount; ++i)
    if (kSignals[i] == sig) ::sigaction(sig, &g_before[i], nullptr);
  ::raise(sig);
}

void catch_signals() {
  static bool caught = false;
  if (caught) return;
  caught = true;
  for (int i = 0; i < kCount; ++i) {
    // A signal the tool ignores (a closed pipe reported as a write error)
    // stays ignored.
    if (::sigaction(kSignals[i], nullptr, &g_before[i]) != 0 || g_before[i].sa_handler == SIG_IGN) continue;
    struct sigaction sa {};
    sa.sa_handler = on_signal;
    sigemptyset(&sa.sa_mask);
    ::sigaction(kSignals[i], &sa, nullptr);
  }
}

}  // namespace

bool names(const char* path, dev_t dev, ino_t ino) {
  struct stat st;
  return ::lstat(path, &st) == 0 && st.st_dev == dev && st.st_ino == ino;
}

int arm(const std::string& path, dev_t dev, ino_t ino) {
  if (path.size() >= sizeof g_slots[0].path) return -1;
  for (int i = 0; i < kSlots; ++i) {
    Slot& s = g_slots[i];
    if (s.armed) continue;
    std::memcpy(s.path, path.c_str(), path.size() + 1);
    s.dev = dev;
    s.ino = ino;
    std::atomic_signal_fence(std::memory_order_seq_cst);  // the path before the flag
    s.armed = 1;
    catch_signals();
    return i;
  }
  return -1;
}

void disarm(int slot) {
  if (slot >= 0 && slot < kSlots) g_slots[slot].armed = 0;
}

bool Owned::own(const std::string& path, int fd) {
  remove();
  struct stat st;
  if (::fstat(fd, &st) != 0) {
    ::close(fd);
    return false;
  }
  path_ = path;
  fd_ = fd;
  dev_ = st.st_dev;
  ino_ = st.st_ino;
  slot_ = arm(path_, dev_, ino_);
  return true;
}

bool Owned::same(int fd) const {
  struct stat st;
  return fd_ >= 0 && ::fstat(fd, &st) == 0 && st.st_dev == dev_ && st.st_ino == ino_;
}

void Owned::remove() {
  if (fd_ < 0) return;
  disarm(slot_);
  slot_ = -1;
  if (names(path_.c_str(), dev_, ino_)) ::unlink(path_.c_str());
  ::close(fd_);
  fd_ = -1;
}

Held::Held() {
  sigset_t set;
  sigemptyset(&set);
  for (int sig : kSignals) sigaddset(&set, sig);
  ::sigprocmask(SIG_BLOCK, &set, &before_);
}

Held::~Held() { ::sigprocmask(SIG_SETMASK, &before_, nullptr); }

}  // namespace vek::core::cleanup
