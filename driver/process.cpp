/*
 * Runs a program as a child process and reports how it ended. run() prepares arguments and
 * environment, forks, and learns through a close-on-exec pipe whether the exec worked; only then
 * does it feed the input and wait. wait_for() reaps the child, with or without a time limit, and
 * decode() turns the wait status into one number.
 */
#include "driver/process.h"
#include "runtime/core/core.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <cstring>

extern char** environ;

namespace vek::driver {

namespace {

void close_fd(int& fd) {
  if (fd >= 0) ::close(fd);
  fd = -1;
}

// A program ended by SIGKILL (9) gives 128 + 9 = 137; -1 is left for a status that is neither an
// exit nor a signal.
int decode(int status) {
  if (WIFEXITED(status)) return WEXITSTATUS(status);
  if (WIFSIGNALED(status)) return 128 + WTERMSIG(status);
  return -1;
}

// Without a limit this blocks; with one it polls every 20 ms and kills the child at the deadline.
// The killed child is still waited for, so that no zombie stays behind.
int wait_for(pid_t pid, int timeout_seconds, bool& timed_out) {
  int status = 0;
  if (timeout_seconds <= 0) {
    while (::waitpid(pid, &status, 0) < 0)
      if (errno != EINTR) return -1;
    return decode(status);
  }
  auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(timeout_seconds);
  for (;;) {
    pid_t got = ::waitpid(pid, &status, WNOHANG);
    if (got == pid) return decode(status);
    if (got < 0 && errno != EINTR) return -1;
    if (std::chrono::steady_clock::now() >= deadline) {
      timed_out = true;
      ::kill(pid, SIGKILL);
      while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
      }
      return decode(status);
    }
    timespec pause{0, 20 * 1000 * 1000};
    ::nanosleep(&pause, nullptr);
  }
}

}  // namespace

bool executable(const std::string& path) { return !path.empty() && ::access(path.c_str(), X_OK) == 0; }

std::string find_on_path(const std::string& name) {
  const char* path = std::getenv("PATH");
  if (!path) return {};
  std::string_view rest = path;
  for (;;) {
    size_t colon = rest.find(':');
    std::string dir(rest.substr(0, colon));
    // An empty PATH entry stands for the current directory.
    if (dir.empty()) dir = ".";
    if (executable(dir + "/" + name)) return dir + "/" + name;
    if (colon == std::string_view::npos) return {};
    rest.remove_prefix(colon + 1);
  }
}

Outcome run(const Command& c) {
  Outcome o;
  std::vector<std::string> env;
  for (char** e = environ; *e; ++e) {
    std::string_view kv(*e);
    bool replaced = false;
    // The '=' must follow the name directly: setting PATH drops PATH=... but keeps PATHEXT=...
    for (const auto& [k, v] : c.env)
      replaced |= kv.size() > k.size() && kv.starts_with(k) && kv[k.size()] == '=';
    if (!replaced) env.emplace_back(kv);
  }
  for (const auto& [k, v] : c.env) env.push_back(k + "=" + v);
  std::vector<char*> argv, envp;
  for (const auto& a : c.argv) argv.push_back(const_cast<char*>(a.c_str()));
  argv.push_back(nullptr);
  // These pointers reach into env, which must not change from here until the exec.
  for (auto& e : env) envp.push_back(e.data());
  envp.push_back(nullptr);

  int report[2], feed[2] = {-1, -1};
  if (::pipe2(report, O_CLOEXEC) != 0 || (c.feed && ::pipe2(feed, O_CLOEXEC) != 0)) {
    o.error = std::strerror(errno);
    return o;
  }
  pid_t pid = ::fork();
  if (pid < 0) {
    o.error = std::strerror(errno);
    for (int* fd : {&report[0], &report[1], &feed[0], &feed[1]}) close_fd(*fd);
    return o;
  }
  if (pid == 0) {
    // Only async-signal-safe calls from here to exec.
    for (int sig : {SIGPIPE, SIGINT, SIGQUIT, SIGTERM, SIGHUP}) ::signal(sig, SIG_DFL);
    int fail = 0;
    int in = c.feed ? feed[0] : c.in;
    if (in >= 0 && ::dup2(in, 0) < 0) fail = errno;
    if (!fail && c.out >= 0 && ::dup2(c.out, 1) < 0) fail = errno;
    if (!fail && c.err >= 0 && ::dup2(c.err, 2) < 0) fail = errno;
    if (!fail && !c.cwd.empty() && ::chdir(c.cwd.c_str()) != 0) fail = errno;
    if (!fail) {
      ::execve(argv[0], argv.data(), envp.data());
      fail = errno;
    }
    ssize_t ignored = ::write(report[1], &fail, sizeof fail);
    (void)ignored;
    ::_exit(127);
  }
  // While the parent held this write end, the read below could not see end of file after a
  // successful exec.
  close_fd(report[1]);
  close_fd(feed[0]);
  int fail = 0;
  ssize_t got;
  while ((got = ::read(report[0], &fail, sizeof fail)) < 0 && errno == EINTR) {
  }
  close_fd(report[0]);
  // A whole errno means that the exec or a step before it failed; a successful exec closes the
  // pipe and read gives 0.
  if (got == sizeof fail) {
    close_fd(feed[1]);
    bool ignored = false;
    wait_for(pid, 0, ignored);
    o.error = std::strerror(fail);
    return o;
  }
  o.started = true;
  if (c.feed) {
    core::write_all(feed[1], c.input);  // a program that stops reading: its own status tells why
    // Closing the pipe gives the program its end of input.
    close_fd(feed[1]);
  }
  o.status = wait_for(pid, c.timeout_seconds, o.timed_out);
  return o;
}

}  // namespace vek::driver
