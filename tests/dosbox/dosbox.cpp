/*
 * Runs a list of DOS programs in one DOSBox session and collects the output and exit code of each.
 * run_batch fills a temporary directory with the images, inputs, a batch file and a configuration,
 * runs DOSBox once, then reads back the files the batch left. Program i is tied to its files by
 * the number i + 1 alone (P1.EXE, I1.TXT, O1.TXT, R1.TXT), so batch_file and run_batch must form
 * these names alike.
 */
#include "tests/dosbox/dosbox.h"

#include <sys/stat.h>

#include <cstdlib>
#include <string_view>

#include "driver/dosbox.h"
#include "driver/process.h"
#include "tests/harness/harness.h"

namespace vek::dosbox {

namespace {

constexpr std::string_view kCrLf = "\r\n";
// mov ax, 4C00h; int 21h: run before each program, so that a program that
// cannot even be loaded does not show the exit code of the one before.
constexpr char kZeroBytes[] = {'\xB8', '\x00', '\x4C', '\xCD', '\x21'};
// The length is given explicitly because the second byte is NUL: built from the bare pointer, the
// view would end after one byte.
constexpr std::string_view kZero(kZeroBytes, sizeof kZeroBytes);

// Each program: its run with output (and input) redirected, then the lines
// that leave its exit code in R<n>.TXT.
std::string batch_file(const std::vector<Program>& programs) {
  std::string b = "@echo off";
  b += kCrLf;
  for (size_t i = 0; i < programs.size(); ++i) {
    const Program& p = programs[i];
    std::string n = std::to_string(i + 1);
    b += "ZERO.COM";
    b += kCrLf;
    // A second program with ext COM, args "a" and no input gives the line "P2.COM a > O2.TXT".
    b += "P" + n + "." + p.ext;
    if (!p.args.empty()) b += " " + p.args;
    if (!p.input.empty()) b += " < I" + n + ".TXT";
    b += " > O" + n + ".TXT";
    b += kCrLf;
    // These lines must follow the program directly, since the next command may change the
    // errorlevel.
    b += driver::dosbox::status_lines("R" + n + ".TXT");
  }
  return b;
}

// The last lines of DOSBox's own messages, for a failure report.
std::string tail(const std::string& s) {
  size_t at = s.size();
  // Counts line ends backwards and stops at the twelfth, with which the result then begins; a text
  // with fewer comes back whole.
  for (int lines = 0; at > 0 && lines < 12; --at)
    if (s[at - 1] == '\n') ++lines;
  return s.substr(at);
}

}  // namespace

std::string executable() {
  // A VEK_DOSBOX that is not empty is final: if it names no executable the result is empty, with
  // no fallback to PATH. An empty value counts as unset.
  if (const char* v = std::getenv("VEK_DOSBOX"); v && *v) return driver::executable(v) ? v : "";
  if (std::string on_path = driver::find_on_path("dosbox"); !on_path.empty()) return on_path;
  for (const char* p : {"/usr/bin/dosbox", "/usr/games/dosbox", "/usr/local/bin/dosbox"})
    if (driver::executable(p)) return p;
  return {};
}

bool skip_requested() {
  const char* v = std::getenv("VEK_NO_DOSBOX");
  return v && std::string_view(v) == "1";
}

Batch run_batch(const std::vector<Program>& programs, const Options& options) {
  Batch batch;
  // Sized before any early return, so callers find one result per program, unfinished by default,
  // even when DOSBox never starts.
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
  test::write_file(dir.file("dosbox.conf"), driver::dosbox::config({{'c', drive}}, "RUN.BAT", drive));

  test::RunOptions o;
  o.clear_env = true;  // nothing of the caller's display, sound or home
  for (const auto& [k, v] : driver::dosbox::environment(dir.path())) o.env[k] = v;
  o.cwd = dir.path();
  o.timeout_seconds = options.timeout_seconds;
  test::RunResult r = test::run(driver::dosbox::command(dosbox, dir.file("dosbox.conf")), {}, o);

  size_t unfinished = 0;
  std::string names;
  for (size_t i = 0; i < programs.size(); ++i) {
    std::string n = std::to_string(i + 1);
    Result& res = batch.results[i];
    // The batch file writes R<n>.TXT only after program n has returned, so the presence of that
    // file is what marks it finished.
    std::string codes = driver::dosbox::find_file(drive, "R" + n + ".TXT");
    res.finished = !codes.empty();
    // Read for unfinished programs too, so output left by one that hung is not lost.
    if (std::string out = driver::dosbox::find_file(drive, "O" + n + ".TXT"); !out.empty())
      res.out = test::read_file(out).value_or("");
    if (res.finished)
      res.status = driver::dosbox::status_of(test::read_file(codes).value_or(""));
    else {
      ++unfinished;
      names += " P" + n;
    }
  }
  // Tested first so that a timeout is reported as such, whatever status the killed process has.
  // The second branch also catches a nonzero status when every program finished; its list of names
  // is then empty.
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
