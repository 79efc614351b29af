#include "runtime/system/spawn.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <vector>

namespace vek::system {

namespace {

// The interrupt and quit signals of the caller, ignored for the length of
// one run and put back afterwards.
class KeyboardSignals {
 public:
  KeyboardSignals() {
    struct sigaction ignore {};
    ignore.sa_handler = SIG_IGN;
    sigemptyset(&ignore.sa_mask);
    sigaction(SIGINT, &ignore, &interrupt_);
    sigaction(SIGQUIT, &ignore, &quit_);
  }
  ~KeyboardSignals() { restore(); }
  void restore() {
    sigaction(SIGINT, &interrupt_, nullptr);
    sigaction(SIGQUIT, &quit_, nullptr);
  }

 private:
  struct sigaction interrupt_ {
  }, quit_{};
};

volatile sig_atomic_t g_running = 0;
static_assert(sizeof(pid_t) <= sizeof(sig_atomic_t));

int decode(int status) {
  if (WIFSIGNALED(status)) return kInterrupted << 8 | (WTERMSIG(status) & 0xFF);
  return WEXITSTATUS(status) & 0xFF;
}

}  // namespace

Outcome run_program(const char* path, const char* const* args) {
  std::vector<char*> argv{const_cast<char*>(path)};
  for (const char* const* a = args; a && *a; ++a) argv.push_back(const_cast<char*>(*a));
  argv.push_back(nullptr);

  // The child reports a failed exec through this pipe; a successful exec
  // closes it unwritten.
  int report[2];
  if (pipe2(report, O_CLOEXEC) != 0) return {};
  KeyboardSignals keyboard;
  pid_t pid = fork();
  if (pid == 0) {
    keyboard.restore();
    // The tools ignore SIGPIPE to report a closed output themselves; the
    // program starts as it would from a shell, ended by a closed pipe.
    signal(SIGPIPE, SIG_DFL);
    ::close(report[0]);
    execv(path, argv.data());
    int error = errno;
    (void)!::write(report[1], &error, sizeof error);
    _exit(127);
  }
  ::close(report[1]);
  Outcome outcome;
  if (pid > 0) {
    g_running = pid;
    int error;
    ssize_t got;
    while ((got = ::read(report[0], &error, sizeof error)) < 0 && errno == EINTR) {
    }
    int status = 0;
    pid_t waited;
    while ((waited = waitpid(pid, &status, 0)) < 0 && errno == EINTR) {
    }
    g_running = 0;
    if (got == 0 && waited == pid) outcome = {true, decode(status)};
  }
  ::close(report[0]);
  return outcome;
}

pid_t running_program() { return g_running; }

}  // namespace vek::system
