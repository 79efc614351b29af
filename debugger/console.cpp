#include "debugger/console.h"
#include "runtime/core/core.h"

#include <signal.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>

#ifdef VKDB_LIBEDIT
#include <editline/readline.h>
#endif

namespace vek::debugger {

namespace {

// Hands the terminal's foreground to a process group without being
// stopped for it by SIGTTOU.
void give_terminal(pid_t group) {
  sigset_t block, before;
  sigemptyset(&block);
  sigaddset(&block, SIGTTOU);
  ::sigprocmask(SIG_BLOCK, &block, &before);
  ::tcsetpgrp(0, group);
  ::sigprocmask(SIG_SETMASK, &before, nullptr);
}

}  // namespace

Console::Console() {
  terminal_ = ::isatty(0);
  // Ctrl-C is for vkdb and the program it runs: started by a shell that
  // shares its process group (sh -c), vkdb takes a group of its own, so
  // that the shell is not interrupted with it.
  if (terminal_ && ::getpgrp() != ::getpid() && ::tcgetpgrp(0) == ::getpgrp()) {
    pid_t group = ::getpgrp();
    if (::setpgid(0, 0) == 0) {
      give_terminal(::getpid());
      shared_group_ = group;
    }
  }
#ifdef VKDB_LIBEDIT
  interactive_ = terminal_ && ::isatty(1);
  if (interactive_) {
    // Whatever the line editor opens is open before the program runs, so
    // that what the program leaves open can be told from it.
    rl_initialize();
    // No completion of file names: a Vcode program's names are not files.
    rl_bind_key('\t', rl_insert);
    using_history();
  }
#endif
}

Console::~Console() {
  flush();
  if (shared_group_ > 0) give_terminal(shared_group_);
}

void Console::flush() {
  core::write_all(1, out_);
  out_.clear();
}

std::optional<std::string> Console::read(std::string_view prompt) {
#ifdef VKDB_LIBEDIT
  if (interactive_) {
    flush();
    char* got = readline(std::string(prompt).c_str());
    if (!got) {
      write("quit\n");
      flush();
      return std::nullopt;
    }
    std::string line = got;
    std::free(got);
    if (!line.empty()) add_history(line.c_str());
    return line;
  }
#endif
  if (terminal_) write(prompt);
  flush();
  // Byte by byte, so that nothing beyond the line is taken from an input
  // that the program may read too.
  std::string line;
  char c;
  for (;;) {
    ssize_t n = ::read(0, &c, 1);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) {
      if (line.empty()) return std::nullopt;
      break;
    }
    if (c == '\n') break;
    line += c;
  }
  if (!line.empty() && line.back() == '\r') line.pop_back();
  if (!terminal_) {
    write(prompt);
    this->line(line);
  }
  return line;
}

}  // namespace vek::debugger
