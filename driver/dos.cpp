/*
 * Runs one DOS program in DOSBox and brings its output and exit code back to the host. The
 * arguments and settings are checked first, then a helper directory is filled with a copy of the
 * program, its input, a batch file and a configuration. DOSBox runs the batch file, and the
 * results are read from the files it leaves there. Those files must be read before run_dos
 * returns, since the helper directory goes away with its scope.
 */
#include "driver/dos.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>

#include "driver/dosbox.h"
#include "driver/files.h"
#include "driver/process.h"
#include "runtime/core/core.h"

namespace vek::driver {

namespace {

constexpr int kDefaultTimeout = 60;
constexpr size_t kTailRoom = 126;  // the DOS command tail, without its blank and CR

// False when the open, the write or the close fails. The close comes first in the result so that
// the descriptor is released even after a failed write.
bool write_file(const std::string& path, std::string_view bytes) {
  int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
  if (fd < 0) return false;
  const bool written = core::write_all(fd, bytes);
  return ::close(fd) == 0 && written;
}

// The command tail as COMMAND.COM reads it from a batch file: redirections
// and pipes cannot be passed, a percent sign is doubled.
std::string tail(const std::vector<std::string>& args) {
  std::string text, line;
  for (const auto& a : args) {
    if (a.find_first_of("<>|\r\n") != std::string::npos)
      throw Error{2, "a DOS argument cannot hold <, >, | or a line end: " + a};
    text += (text.empty() ? "" : " ") + a;
  }
  // The limit is measured before percent signs are doubled, because the batch processor turns each
  // pair back into one: 100% counts as 4 characters though the batch file holds 100%%.
  if (text.size() > kTailRoom) throw Error{2, "the DOS command line holds at most 126 characters"};
  for (char c : text) line += c == '%' ? "%%" : std::string(1, c);
  return line;
}

int timeout() {
  const char* v = std::getenv("VK_DOS_TIMEOUT");
  if (!v || !*v) return kDefaultTimeout;
  char* end = nullptr;
  long n = std::strtol(v, &end, 10);
  // A rest after the digits, as in 60s, is refused. A number too large for long comes back from
  // strtol as its largest or smallest value and so fails the range check too.
  if (*end || n < 0 || n > 86400) throw Error{2, "VK_DOS_TIMEOUT must be a number of seconds (0: no limit)"};
  return static_cast<int>(n);
}

std::string current_directory() {
  char buf[4096];
  if (!::getcwd(buf, sizeof buf))
    throw Error{1, std::string("cannot tell the current directory: ") + std::strerror(errno)};
  return buf;
}

// The helper directory, removed however the run ends.
struct Helpers {
  std::string dir;
  ~Helpers() {
    // The overload with an error code reports failure without throwing, which matters in a
    // destructor that may run while an Error is on its way up.
    std::error_code ec;
    if (!dir.empty()) std::filesystem::remove_all(dir, ec);
  }
};

}  // namespace

std::string dosbox_program() {
  std::string dosbox = find_on_path("dosbox");
  if (dosbox.empty()) throw Error{2, "dosbox not found on PATH: install DOSBox to run DOS programs"};
  return dosbox;
}

int run_dos(const std::string& program, const std::vector<std::string>& args) {
  // Only the last four characters count, and a bare ".exe" has no stem and gets an empty
  // extension. The comparison below ignores case, so GAME.EXE passes.
  std::string base = base_of(program), ext = base.size() > 4 ? base.substr(base.size() - 4) : "";
  for (char& c : ext) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  if (ext != ".exe" && ext != ".com") throw Error{2, program + ": not a DOS program (FILE.exe or FILE.com)"};
  std::string dosbox = dosbox_program();
  auto image = core::read_file(program);
  if (!image) throw Error{1, "cannot read " + program + ": " + std::strerror(errno)};
  if (ext == ".exe" && !image->starts_with("MZ")) throw Error{1, program + ": not a DOS executable"};
  const std::string command_tail = tail(args);
  const int seconds = timeout();
  const std::string cwd = current_directory();
  // The directory goes between double quotes in the mount line of the configuration, where a quote
  // of its own would end the path early.
  if (cwd.find('"') != std::string::npos)
    throw Error{1, "DOSBox cannot mount a directory whose name holds a \""};

  // The current directory is C:, where the program's own files go. vk's
  // files (the program, the batch file, standard input and output, the
  // exit code) are on D:, a directory of .vk, so nothing of them lands
  // beside the user's.
  if (::mkdir(".vk", 0777) != 0 && errno != EEXIST)
    throw Error{1, std::string("cannot make .vk: ") + std::strerror(errno)};
  Helpers helpers;
  helpers.dir = ".vk/dos-" + std::to_string(::getpid());
  std::error_code ec;
  // A process that was killed may have left a directory under the same process id; mkdir would
  // then fail with EEXIST.
  std::filesystem::remove_all(helpers.dir, ec);
  if (::mkdir(helpers.dir.c_str(), 0777) != 0)
    throw Error{1, "cannot make " + helpers.dir + ": " + std::strerror(errno)};
  // The mount, the configuration path and HOME all use this absolute form, so they do not depend
  // on DOSBox's own working directory.
  const std::string d = cwd + "/" + helpers.dir;

  std::string input;
  // Input is read to its end before DOSBox starts, so the program cannot converse with whatever
  // feeds vk. A terminal is not read, and the program then gets an empty file.
  if (!::isatty(0)) input = core::read_file("/dev/stdin").value_or("");
  // A fixed name fits DOS's 8.3 form and needs no quoting, however long the user's file name is.
  const std::string name = "PROG" + ext;
  std::string batch = "@echo off\r\nD:\\" + name;
  if (!command_tail.empty()) batch += " " + command_tail;
  // The status lines come directly after the program's line because they test the errorlevel it
  // left; a command between them could change it.
  batch += " < D:\\IN.TXT > D:\\OUT.TXT\r\n" + dosbox::status_lines("D:\\RC.TXT");
  if (!write_file(d + "/" + name, *image) || !write_file(d + "/IN.TXT", input) ||
      !write_file(d + "/RUN.BAT", batch) ||
      !write_file(d + "/dosbox.conf", dosbox::config({{'c', cwd}, {'d', d}}, "D:\\RUN.BAT", d)))
    throw Error{1, "cannot write the files of the run in " + helpers.dir};

  const std::string log = ".vk/dosbox.log";
  int log_fd = ::open(log.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
  int null_fd = ::open("/dev/null", O_RDONLY | O_CLOEXEC);
  Command c;
  c.argv = dosbox::command(dosbox, d + "/dosbox.conf");
  c.in = null_fd;
  c.out = c.err = log_fd;  // DOSBox's own messages
  c.env = dosbox::environment(d);
  c.timeout_seconds = seconds;
  Outcome o = run(c);
  if (log_fd >= 0) ::close(log_fd);
  if (null_fd >= 0) ::close(null_fd);
  if (!o.started) throw Error{1, "cannot run " + dosbox + ": " + o.error};

  // Output is copied before the outcome is judged, so what a program wrote before a timeout still
  // reaches the user.
  if (std::string out = dosbox::find_file(d, "OUT.TXT"); !out.empty())
    core::write_all(1, core::read_file(out).value_or(""));
  std::string codes = dosbox::find_file(d, "RC.TXT");
  // The exit code file takes precedence over the timeout: once it is there the program has
  // returned, even if DOSBox itself had to be stopped afterwards.
  if (!codes.empty()) return dosbox::status_of(core::read_file(codes).value_or(""));
  if (o.timed_out)
    throw Error{1, program + " did not end within " + std::to_string(seconds) +
                       " s under DOSBox (a division by zero hangs it; VK_DOS_TIMEOUT sets the limit)"};
  throw Error{1, "DOSBox ended before " + program + " did; its messages are in " + log};
}

}  // namespace vek::driver
