/*
 * Runs a program as a child process over three pipes and gathers its output, and supplies the
 * temporary directories and file helpers that tests use around it. run prepares arguments and
 * environment, forks, then serves the pipes from one poll loop until both outputs end or the
 * deadline passes, and finally reaps the child. Pipe and fork failures throw, while a program that
 * cannot be started shows up as an exit status.
 */
#include "tests/harness/harness.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>
#include <stdexcept>

extern char** environ;

namespace vek::test {

namespace {

void set_nonblocking(int fd) { fcntl(fd, F_SETFL, fcntl(fd, F_GETFL) | O_NONBLOCK); }

// Later steps win: inherited variables come first, then unset removes, then env sets, so a name in
// both unset and env ends up with env's value.
std::vector<std::string> child_environment(const RunOptions& o) {
  std::map<std::string, std::string> env;
  if (!o.clear_env) {
    for (char** e = environ; *e; ++e) {
      std::string_view kv(*e);
      auto eq = kv.find('=');
      if (eq != std::string_view::npos) env[std::string(kv.substr(0, eq))] = std::string(kv.substr(eq + 1));
    }
  }
  for (const auto& name : o.unset) env.erase(name);
  for (const auto& [k, v] : o.env) env[k] = v;
  std::vector<std::string> out;
  for (const auto& [k, v] : env) out.push_back(k + "=" + v);
  return out;
}

}  // namespace

RunResult run(const std::vector<std::string>& argv, std::string_view input, const RunOptions& o) {
  if (argv.empty()) throw std::invalid_argument("run: empty argv");
  int in[2], out[2], err[2];
  if (pipe(in) || pipe(out) || pipe(err)) throw std::runtime_error("run: pipe failed");
  // Closed before the tool starts, so that its first write already fails.
  if (o.output_closed) close(out[0]);

  std::vector<std::string> envs = child_environment(o);
  // These arrays point into the strings of argv and envs, which must stay unchanged until the
  // child has called execve.
  std::vector<char*> cargv, cenv;
  for (const auto& a : argv) cargv.push_back(const_cast<char*>(a.c_str()));
  cargv.push_back(nullptr);
  for (const auto& e : envs) cenv.push_back(const_cast<char*>(e.c_str()));
  cenv.push_back(nullptr);

  // A tool that exits before reading all its input must not kill the test.
  static const bool pipe_ignored = [] {
    signal(SIGPIPE, SIG_IGN);
    return true;
  }();
  (void)pipe_ignored;

  pid_t pid = fork();
  if (pid < 0) throw std::runtime_error("run: fork failed");
  if (pid == 0) {
    // A process group of its own lets the timeout's kill(-pid) reach the processes the tool has
    // started as well.
    setpgid(0, 0);
    // An ignored signal stays ignored across execve, so the tool would otherwise inherit the
    // test's setting.
    signal(SIGPIPE, SIG_DFL);
    dup2(in[0], 0);
    dup2(out[1], 1);
    dup2(err[1], 2);
    for (int fd : {in[0], in[1], out[1], err[0], err[1]}) close(fd);
    if (!o.output_closed) close(out[0]);
    // A failed chdir exits with 126 and a failed execve with 127, which the caller sees as
    // ordinary statuses.
    if (!o.cwd.empty() && chdir(o.cwd.c_str()) != 0) _exit(126);
    execve(cargv[0], cargv.data(), cenv.data());
    _exit(127);
  }
  // With a copy of the write ends left open here, the outputs would never reach end of file.
  close(in[0]);
  close(out[1]);
  close(err[1]);
  // A blocking write of a large input could stall here while the tool waits for its full output
  // pipe to be read.
  set_nonblocking(in[1]);
  if (!o.output_closed) set_nonblocking(out[0]);
  set_nonblocking(err[0]);

  RunResult r;
  size_t sent = 0;
  int in_fd = in[1];
  if (input.empty()) {
    close(in_fd);
    in_fd = -1;
  }
  bool out_open = !o.output_closed, err_open = true;
  auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(o.timeout_seconds);
  char buf[65536];
  // The loop waits for end of file, not for the tool's exit: a descendant that still holds an
  // output keeps it running until the deadline.
  while (out_open || err_open) {
    pollfd fds[3];
    int n = 0;
    int out_i = -1, err_i = -1, in_i = -1;
    if (out_open) {
      fds[n] = {out[0], POLLIN, 0};
      out_i = n++;
    }
    if (err_open) {
      fds[n] = {err[0], POLLIN, 0};
      err_i = n++;
    }
    if (in_fd >= 0) {
      fds[n] = {in_fd, POLLOUT, 0};
      in_i = n++;
    }
    auto left =
        std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now())
            .count();
    if (left <= 0) {
      r.timed_out = true;
      kill(-pid, SIGKILL);
      break;
    }
    int pr = poll(fds, n, static_cast<int>(left));
    if (pr < 0 && errno == EINTR) continue;
    // A hang-up can leave bytes in the pipe, so it is read too; a read of 0 or a lasting error
    // closes the stream.
    auto drain = [&](int idx, int fd, std::string& into, bool& open) {
      if (idx < 0 || !(fds[idx].revents & (POLLIN | POLLHUP | POLLERR))) return;
      ssize_t got = read(fd, buf, sizeof buf);
      if (got > 0)
        into.append(buf, static_cast<size_t>(got));
      else if (got == 0 || (errno != EAGAIN && errno != EINTR))
        open = false;
    };
    drain(out_i, out[0], r.out, out_open);
    drain(err_i, err[0], r.err, err_open);
    if (in_i >= 0 && (fds[in_i].revents & (POLLOUT | POLLERR | POLLHUP))) {
      ssize_t put = write(in_fd, input.data() + sent, input.size() - sent);
      if (put > 0) sent += static_cast<size_t>(put);
      // A failed write, such as EPIPE from a tool that has exited, counts as everything sent,
      // which closes the pipe below.
      if (put < 0 && errno != EAGAIN && errno != EINTR) sent = input.size();
      if (sent >= input.size()) {
        close(in_fd);
        in_fd = -1;
      }
    }
  }
  if (in_fd >= 0) close(in_fd);
  if (!o.output_closed) close(out[0]);
  close(err[0]);
  int status = 0;
  while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
  }
  if (WIFEXITED(status)) {
    r.status = WEXITSTATUS(status);
  } else if (WIFSIGNALED(status)) {
    r.signaled = true;
    // A tool killed by SIGKILL, signal 9, reports 128 + 9 = 137.
    r.status = 128 + WTERMSIG(status);
  }
  return r;
}

std::string tool(std::string_view name) { return std::string(VEK_BIN_DIR) + "/" + std::string(name); }
std::string tree() { return VEK_TREE_DIR; }

TempDir::TempDir() {
  const char* base = std::getenv("TMPDIR");
  std::string tmpl = std::string(base && *base ? base : "/tmp") + "/vektest.XXXXXX";
  std::vector<char> b(tmpl.begin(), tmpl.end());
  b.push_back('\0');
  if (!mkdtemp(b.data())) throw std::runtime_error("mkdtemp failed");
  path_ = b.data();
}

TempDir::~TempDir() {
  std::error_code ec;
  // Tests may leave read-only files or directories behind.
  for (auto it = std::filesystem::recursive_directory_iterator(path_, ec);
       !ec && it != std::filesystem::recursive_directory_iterator(); it.increment(ec)) {
    // The rights are added before increment enters the directory, so that a locked one can be
    // opened and emptied.
    std::filesystem::permissions(it->path(), std::filesystem::perms::owner_all,
                                 std::filesystem::perm_options::add, ec);
  }
  std::filesystem::remove_all(path_, ec);
}

std::optional<std::string> read_file(const std::string& path) {
  std::ifstream f(path, std::ios::binary);
  if (!f) return std::nullopt;
  std::ostringstream s;
  s << f.rdbuf();
  return s.str();
}

void write_file(const std::string& path, std::string_view bytes) {
  std::ofstream f(path, std::ios::binary | std::ios::trunc);
  if (!f) throw std::runtime_error("cannot write " + path);
  f.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

bool exists(const std::string& path) { return access(path.c_str(), F_OK) == 0; }

// The backslash is doubled as well, so a real newline and the two characters backslash and n stay
// distinct.
std::string escaped(std::string_view bytes) {
  std::string s;
  for (unsigned char c : bytes) {
    if (c == '\n')
      s += "\\n";
    else if (c == '\r')
      s += "\\r";
    else if (c == '\t')
      s += "\\t";
    else if (c == '\\')
      s += "\\\\";
    else if (c < 32 || c > 126) {
      char h[8];
      std::snprintf(h, sizeof h, "\\x%02X", c);
      s += h;
    } else
      s += static_cast<char>(c);
  }
  return s;
}

}  // namespace vek::test
