/*
 * Maps the services onto POSIX calls and reduces their results to small integers, with −1 for
 * failure. Handles changed with dup and dup2 are inherited by the program that spawn starts, which
 * is how a redirection reaches it.
 */
#include "services.h"

#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <ctime>

extern char** environ;

namespace vek::make::sys {

namespace {
uint16_t pair(int low, int high) { return static_cast<uint16_t>((low & 0xFF) | (high & 0xFF) << 8); }
}  // namespace

int init() { return 0; }
int fini() { return 0; }

int stat(const char* path, uint16_t status[kStatusWords]) {
  struct ::stat st;
  if (::stat(path, &st) != 0) return -1;
  struct tm tm;
  if (!localtime_r(&st.st_mtime, &tm)) return -1;
  int year = tm.tm_year + 1900;
  for (int i = 0; i < 9; ++i) status[i] = 0;
  // The size is split into low and high words: 70000 bytes give 4464 here and 1 in the next.
  status[7] = static_cast<uint16_t>(st.st_size & 0xFFFF);
  status[8] = static_cast<uint16_t>((st.st_size >> 16) & 0xFFFF);
  status[9] = pair(year / 100, year % 100);
  status[10] = pair(tm.tm_mon + 1, tm.tm_mday);
  status[11] = pair(tm.tm_hour, tm.tm_min);
  status[12] = pair(tm.tm_sec, 0);
  return 0;
}

int chdir(const char* path) { return ::chdir(path) == 0 ? 0 : -1; }

int dup(int handle) { return ::dup(handle); }

int dup2(int handle, int handle2) { return ::dup2(handle, handle2) < 0 ? -1 : 0; }

int spawn(const char* program, const char* const* args) {
  const char* argv[130];
  int n = 0;
  argv[n++] = program;
  // At most 128 arguments are copied, which leaves room for the program in front and the null
  // pointer at the end.
  while (args[n - 1] && n < 129) {
    argv[n] = args[n - 1];
    ++n;
  }
  argv[n] = nullptr;
  pid_t pid;
  if (posix_spawn(&pid, program, nullptr, nullptr, const_cast<char* const*>(argv), environ) != 0) return -1;
  int status;
  // A signal can interrupt the wait while the child still runs, so EINTR means waiting again.
  while (waitpid(pid, &status, 0) < 0)
    if (errno != EINTR) return -1;
  if (WIFEXITED(status)) return WEXITSTATUS(status);
  // A child killed by signal 9 gives 0x109: type 1 in the high byte, the signal in the low one.
  return 0x100 | (WIFSIGNALED(status) ? WTERMSIG(status) & 0xFF : 0);
}

}  // namespace vek::make::sys
