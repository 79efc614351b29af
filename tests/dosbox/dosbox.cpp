#include "tests/dosbox/dosbox.h"

#include <dirent.h>
#include <strings.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <string_view>

#include "tests/harness/harness.h"

namespace vek::dosbox {

namespace {

constexpr std::string_view kCrLf = "\r\n";
// mov ax, 4C00h; int 21h: run before each program, so that a program that
// cannot even be loaded does not show the exit code of the one before.
constexpr char kZeroBytes[] = {'\xB8', '\x00', '\x4C', '\xCD', '\x21'};
constexpr std::string_view kZero(kZeroBytes, sizeof kZeroBytes);

bool runnable(const std::string& path) { return !path.empty() && ::access(path.c_str(), X_OK) == 0; }

// DOSBox makes the names it creates upper case; look them up regardless.
std::string find_file(const std::string& dir, const std::string& name) {
  DIR* d = ::opendir(dir.c_str());
  if (!d) return {};
  std::string found;
  while (dirent* e = ::readdir(d)) {
    if (::strcasecmp(e->d_name, name.c_str()) == 0) {
      found = dir + "/" + e->d_name;
      break;
    }
  }
  ::closedir(d);
  return found;
}

std::string config(const std::string& drive) {
  std::string c;
  c += "[sdl]\nfullscreen=false\noutput=surface\nautolock=false\n";
  c += "[dosbox]\nmachine=svga_s3\nmemsize=16\ncaptures=" + drive + "\n";
  c += "[render]\nframeskip=10\n";
  c += "[cpu]\ncore=auto\ncputype=auto\ncycles=max\n";
  c += "[mixer]\nnosound=true\n";
  c += "[midi]\nmpu401=none\nmididevice=none\n";
  c += "[sblaster]\nsbtype=none\n[gus]\ngus=false\n";
  c += "[speaker]\npcspeaker=false\ntandy=off\ndisney=false\n";
  c += "[joystick]\njoysticktype=none\n";
  c += "[serial]\nserial1=disabled\nserial2=disabled\nserial3=disabled\nserial4=disabled\n";
  c += "[dos]\nxms=true\nems=true\numb=true\nkeyboardlayout=none\n";
  c += "[ipx]\nipx=false\n";
  c += "[autoexec]\nmount c \"" + drive + "\"\nc:\ncall RUN.BAT\nexit\n";
  return c;
}

// Each program: its run with output (and input) redirected, then one line
// per exit code. A redirection is carried out even when the `if` fails, so
// every line appends to the code file: the codes that hold are 1 … status,
// one line each, and the file's existence shows that the program returned.
std::string batch_file(const std::vector<Program>& programs) {
  std::string b = "@echo off";
  b += kCrLf;
  for (size_t i = 0; i < programs.size(); ++i) {
    const Program& p = programs[i];
    std::string n = std::to_string(i + 1);
    b += "ZERO.COM";
    b += kCrLf;
    b += "P" + n + "." + p.ext;
    if (!p.args.empty()) b += " " + p.args;
    if (!p.input.empty()) b += " < I" + n + ".TXT";
    b += " > O" + n + ".TXT";
    b += kCrLf;
    for (int code = 1; code <= 255; ++code) {
      b += "if errorlevel " + std::to_string(code) + " echo " + std::to_string(code) + " >> R" + n + ".TXT";
      b += kCrLf;
    }
  }
  return b;
}

// The last lines of DOSBox's own messages, for a failure report.
std::string tail(const std::string& s) {
  size_t at = s.size();
  for (int lines = 0; at > 0 && lines < 12; --at)
    if (s[at - 1] == '\n') ++lines;
  return s.substr(at);
}

int count_lines(const std::string& s) {
  int n = 0;
  for (char c : s) n += c == '\n';
  return n;
}

}  // namespace

std::string executable() {
  if (const char* v = std::getenv("VEK_DOSBOX"); v && *v) return runnable(v) ? v : "";
  if (const char* path = std::getenv("PATH")) {
    std::string_view rest = path;
    while (!rest.empty()) {
      size_t colon = rest.find(':');
      std::string dir(rest.substr(0, colon));
      rest = colon == std::string_view::npos ? "" : rest.substr(colon + 1);
      if (!dir.empty() && runnable(dir + "/dosbox")) return dir + "/dosbox";
    }
  }
  for (const char* p : {"/usr/bin/dosbox", "/usr/games/dosbox", "/usr/local/bin/dosbox"})
    if (runnable(p)) return p;
  return {};
}

bool skip_requested() {
  const char* v = std::getenv("VEK_NO_DOSBOX");
  return v && std::string_view(v) == "1";
}

Batch run_batch(const std::vector<Program>& programs, const Options& options) {
  Batch batch;
  batch.results.resize(programs.size());
  std::string dosbox = executable();
  if (dosbox.empty()) {
    batch.failure =
        "DOSBox not found (VEK_DOSBOX, dosbox along PATH, /usr/bin, /usr/games): "
        "install the dosbox package, or set VEK_NO_DOSBOX=1 to skip the DOS tests";
    return batch;
  }
  test::TempDir dir;
  const std::string drive = dir.file("c");
  if (::mkdir(drive.c_str(), 0700) != 0) {
    batch.failure = "cannot create " + drive;
    return batch;
  }
  for (size_t i = 0; i < programs.size(); ++i) {
    std::string n = std::to_string(i + 1);
    test::write_file(drive + "/P" + n + "." + programs[i].ext, programs[i].image);
    if (!programs[i].input.empty()) test::write_file(drive + "/I" + n + ".TXT", programs[i].input);
  }
  test::write_file(drive + "/ZERO.COM", kZero);
  test::write_file(drive + "/RUN.BAT", batch_file(programs));
  test::write_file(dir.file("dosbox.conf"), config(drive));

  test::RunOptions o;
  o.clear_env = true;  // nothing of the caller's display, sound or home
  o.env = {{"SDL_VIDEODRIVER", "dummy"},
           {"SDL_AUDIODRIVER", "dummy"},
           {"HOME", dir.path()},
           {"PATH", "/usr/bin:/bin"}};
  o.cwd = dir.path();
  o.timeout_seconds = options.timeout_seconds;
  test::RunResult r = test::run({dosbox, "-conf", dir.file("dosbox.conf"), "-noconsole", "-exit"}, {}, o);

  size_t unfinished = 0;
  std::string names;
  for (size_t i = 0; i < programs.size(); ++i) {
    std::string n = std::to_string(i + 1);
    Result& res = batch.results[i];
    std::string codes = find_file(drive, "R" + n + ".TXT");
    res.finished = !codes.empty();
    if (std::string out = find_file(drive, "O" + n + ".TXT"); !out.empty())
      res.out = test::read_file(out).value_or("");
    if (res.finished)
      res.status = count_lines(test::read_file(codes).value_or(""));
    else {
      ++unfinished;
      names += " P" + n;
    }
  }
  if (r.timed_out) {
    batch.failure = "DOSBox timed out after " + std::to_string(options.timeout_seconds) + " s with " +
                    std::to_string(unfinished) + " of " + std::to_string(programs.size()) +
                    " programs unfinished:" + names + "; the end of its output:\n" + tail(r.out + r.err);
  } else if (r.status != 0 || unfinished) {
    batch.failure = "DOSBox ended with status " + std::to_string(r.status) + " and " +
                    std::to_string(unfinished) + " of " + std::to_string(programs.size()) +
                    " programs unfinished:" + names + "; the end of its output:\n" + tail(r.out + r.err);
  }
  return batch;
}

}  // namespace vek::dosbox
