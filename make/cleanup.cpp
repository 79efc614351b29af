#include "make/cleanup.h"

#include <fcntl.h>
#include <signal.h>
#include <unistd.h>

#include "make/action.h"
#include "runtime/system/spawn.h"

namespace vek::make {

namespace {

constexpr int kSignals[] = {SIGINT, SIGTERM, SIGHUP};
constexpr int kCount = sizeof kSignals / sizeof kSignals[0];
struct sigaction g_before[kCount];
bool g_caught[kCount];

volatile sig_atomic_t g_pending = 0;
volatile sig_atomic_t g_watching = 0;  // actions run: the signal waits

// What the signal did before vkmake caught it: the default end for a
// program of its own, the caller's handler for a caller in the process.
void restore(int sig) {
  for (int i = 0; i < kCount; ++i)
    if (kSignals[i] == sig) ::sigaction(sig, &g_before[i], nullptr);
}

extern "C" void on_signal(int sig) {
  if (!g_watching) {
    // Nothing is half made: the signal ends vkmake at once, when the
    // handler returns.
    restore(sig);
    ::raise(sig);
    return;
  }
  g_pending = sig;
  if (pid_t child = system::running_program(); child > 0) ::kill(child, sig);
}

bool same(const struct stat& a, const struct stat& b) {
  return a.st_dev == b.st_dev && a.st_ino == b.st_ino && a.st_size == b.st_size &&
         a.st_mtim.tv_sec == b.st_mtim.tv_sec && a.st_mtim.tv_nsec == b.st_mtim.tv_nsec;
}

}  // namespace

Interrupts::Interrupts() {
  g_pending = 0;
  g_watching = 0;
  for (int i = 0; i < kCount; ++i) {
    g_caught[i] = false;
    // A signal ignored by whoever started vkmake (nohup) stays ignored.
    if (::sigaction(kSignals[i], nullptr, &g_before[i]) != 0 || g_before[i].sa_handler == SIG_IGN) continue;
    struct sigaction sa {};
    sa.sa_handler = on_signal;
    sigemptyset(&sa.sa_mask);
    for (int s : kSignals) sigaddset(&sa.sa_mask, s);
    g_caught[i] = ::sigaction(kSignals[i], &sa, nullptr) == 0;
  }
}

Interrupts::~Interrupts() {
  for (int i = 0; i < kCount; ++i)
    if (g_caught[i]) ::sigaction(kSignals[i], &g_before[i], nullptr);
  g_watching = 0;
}

int Interrupts::pending() { return g_pending; }

void Interrupts::check() {
  if (g_pending) throw Interrupted{};
}

void Interrupts::program_ended(int status) {
  if (status == (system::kInterrupted << 8 | SIGINT) && g_caught[0] && g_watching) g_pending = SIGINT;
}

void Interrupts::end() {
  const int sig = g_pending;
  restore(sig);
  sigset_t set;
  sigemptyset(&set);
  sigaddset(&set, sig);
  ::sigprocmask(SIG_UNBLOCK, &set, nullptr);
  ::raise(sig);
  // A caller's handler that returns: the default end all the same.
  ::signal(sig, SIG_DFL);
  ::raise(sig);
  ::_exit(128 + sig);
}

void Watched::begin(const char* name) {
  clear();
  name_ = name;
  directory_ = ::open(".", O_PATH | O_DIRECTORY | O_CLOEXEC);
  before_ = look();
  g_watching = 1;
}

void Watched::clear() {
  g_watching = 0;
  if (directory_ >= 0) ::close(directory_);
  directory_ = -1;
  name_.clear();
}

Watched::Seen Watched::look() const {
  Seen s;
  s.exists = ::fstatat(directory_ >= 0 ? directory_ : AT_FDCWD, name_.c_str(), &s.st, 0) == 0;
  return s;
}

void Watched::discard(core::Diagnostics& diag) {
#ifdef VEK_FUZZ
  if (leads_out(name_.c_str())) return clear();
#endif
  if (name_.empty()) return;
  const Seen after = look();
  const bool changed = after.exists && (!before_.exists || !same(before_.st, after.st));
  if (changed && !S_ISDIR(after.st.st_mode) &&
      ::unlinkat(directory_ >= 0 ? directory_ : AT_FDCWD, name_.c_str(), 0) == 0)
    diag.note({}, "deleting file: " + name_);
  clear();
}

}  // namespace vek::make
