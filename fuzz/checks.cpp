// Checks of the fuzz targets' own rules, which only the fuzz build has:
// run by fuzz/run before it fuzzes. Exits 1 when one fails.
//   - vkx: the work inside a service call counts against the budget;
//   - vkmake_run: actions keep to the private directory and to the
//     harmless programs.
#include <fcntl.h>
#include <unistd.h>

#include <cstdio>
#include <memory>
#include <string>
#include <string_view>

#include "fuzz/harness.h"
#include "vm/interpreter.h"
#include "vm/loader.h"
#include "vm/machine.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size);  // vkmake_run

namespace {

int failures = 0;

void expect(bool ok, const char* what) {
  // Standard output belongs to the runs (the harness points it elsewhere).
  std::fprintf(stderr, "%s: %s\n", ok ? "ok" : "FAILED", what);
  if (!ok) ++failures;
}

// The exit status of the program under that budget.
int run_vkx(const char* program, uint64_t budget) {
  using namespace vek::vm;
  static char argv0[] = "spin.vx";
  static char* argv[] = {argv0, nullptr};
  auto m = std::make_unique<Machine>();
  m->argc = 1;
  m->argv = argv;
  m->budget = budget;
  try {
    load(*m, program);
    run(*m);
  } catch (const Ended& e) {
    return e.status;
  }
  return -1;
}

std::string contents(const std::string& path) {
  std::string s;
  int fd = ::open(path.c_str(), O_RDONLY);
  if (fd < 0) return "<missing>";
  char buf[256];
  ssize_t n;
  while ((n = ::read(fd, buf, sizeof buf)) > 0) s.append(buf, static_cast<size_t>(n));
  ::close(fd);
  return s;
}

void run_vkmake(std::string_view makefile) {
  // Its messages are no news here.
  int err = ::dup(2), null = ::open("/dev/null", O_WRONLY);
  ::dup2(null, 2);
  std::string input = std::string(1, '\0') + std::string(makefile);
  LLVMFuzzerTestOneInput(reinterpret_cast<const uint8_t*>(input.data()), input.size());
  ::dup2(err, 2);
  ::close(err);
  ::close(null);
}

}  // namespace

int main() {
  // The budget of fuzz/vkx.cpp.
  expect(run_vkx(VEK_FUZZ_SPIN, 200000) == 0, "vkx: a loop of long memcomp calls ends by the budget");
  expect(run_vkx(VEK_FUZZ_SPIN, UINT64_MAX) == 3, "vkx: the same loop ends by HALT 3 without one");

  // A file beside the private directory, which no run may touch; each run
  // stops at its first refused action.
  const std::string& here = vek::fuzz::work_directory();
  const std::string up = here.substr(0, here.rfind('/'));
  const std::string name = here.substr(here.rfind('/') + 1) + ".outside";
  const std::string outside = up + "/" + name;
  {
    int fd = ::open(outside.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    expect(fd >= 0 && ::write(fd, "old\n", 4) == 4, "vkmake_run: a file outside");
    ::close(fd);
  }
  const struct {
    std::string makefile, path, contents;
    const char* what;
  } runs[] = {
      {"all:\n\techo out >../" + name + "\n", outside, "old\n", "a redirection leads nowhere outside"},
      {"all:\n\techo out >>../" + name + "\n", outside, "old\n", "an appending one neither"},
      {"all:\n\t<../" + name + " cat >copy\n", here + "/copy", "<missing>", "nor does an input one"},
      {"all:\n\tcd ..\n\techo out >" + name + "\n", outside, "old\n", "cd does not leave the directory"},
      {"all:\n\t/bin/sh -c \"echo out >" + outside + "\"\n", outside, "old\n",
       "a program named by a path does not run"},
      {"all:\n\ttouch touched\n", here + "/touched", "<missing>",
       "a program not among the harmless ones does not run"},
      {"all:\n\t(echo made >shell)\n", here + "/shell", "<missing>", "the default SHELL does not run"},
      {"../" + name + ": x\n\techo half\n\tfalse\n", outside, "old\n", "a failed target outside stays"},
      {"all:\n\t@cat <mkfile >copy\n", here + "/copy", "all:\n\t@cat <mkfile >copy\n",
       "cat and the redirections work"},
      {"all:\n\t@echo made >made\n\t@-false\n\t@true\n", here + "/made", "made\n",
       "so do echo, false and true"},
      {"SHELL = sh -c\nall:\n\t@(echo made) >shell\n", here + "/shell", "<missing>", "sh runs nothing"},
      {"gone:\n\techo half >gone\n\tfalse\n", here + "/gone", "<missing>", "a failed target is removed"},
  };
  for (const auto& r : runs) {
    run_vkmake(r.makefile);
    const std::string what = std::string("vkmake_run: ") + r.what;
    expect(contents(r.path) == r.contents, what.c_str());
  }
  ::unlink(outside.c_str());
  return failures ? 1 : 0;
}
