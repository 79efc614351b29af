#include "runtime/core/test/native/native.h"

#include <gtest/gtest.h>

#include "tests/harness/harness.h"

namespace vek::native {

namespace {

// The wrapper writes this between the child's standard output and its
// standard error.
const std::string kMarker("\0STDERR\0\n", 9);
// mov ax, 4CFEh; int 21h: what runs in place of a program that cannot be
// wrapped.
constexpr const char* kRefuse = "\xB8\xFE\x4C\xCD\x21";
// The patched end of the wrapper's image: fill (1), noinput (1), dir (13),
// tail (128), squeeze (1), size (2).
constexpr size_t kDirBytes = 13, kTailBytes = 128, kPatched = 2 + kDirBytes + kTailBytes + 3;
// What fits in the wrapper's 64 KB segment beside its code and stack.
constexpr size_t kLargestExe = 60000;

const std::string& wrapper() {
  static const std::string image = [] {
    auto source = test::read_file(VEK_NATIVE_SOURCE_DIR "/spawn.s");
    test::RunResult r;
    if (source) r = test::run({test::tool("vs86")}, *source);
    if (r.status != 0) ADD_FAILURE() << "spawn.s does not assemble: " << r.err;
    return r.status == 0 ? r.out : std::string();
  }();
  return image;
}

}  // namespace

Exe translate(const std::string& vx, const std::string& dir) {
  Exe e;
  auto program = test::read_file(vx);
  if (!program) {
    e.log = vx + ": cannot read";
    return e;
  }
  test::RunOptions options;
  options.cwd = dir;
  options.env["VEKDIR"] = test::tree();
  auto r = test::run({test::tool("vkcgexe")}, *program, options);
  if (r.status != 0) {
    e.log = vx + ": vkcgexe exit " + std::to_string(r.status) + "\n" + r.err;
    return e;
  }
  e.image = r.out;
  e.ok = true;
  return e;
}

dosbox::Program spawned(const std::string& exe, const Spawn& how) {
  const std::string& tail = how.tail;
  const std::string& w = wrapper();
  dosbox::Program p;
  p.ext = "COM";
  p.input = how.input;
  if (w.size() < kPatched || tail.size() > kTailBytes - 2 || exe.size() > kLargestExe) {
    ADD_FAILURE() << "no wrapper, a tail of " << tail.size() << " or an EXE of " << exe.size() << " bytes";
    p.image = kRefuse;
    return p;
  }
  // Every program of a process gets a directory of its own.
  static int programs = 0;
  std::string d = "D" + std::to_string(++programs);
  d.resize(kDirBytes, '\0');
  std::string t(kTailBytes, '\0');
  t[0] = static_cast<char>(tail.size());
  t.replace(1, tail.size(), tail);
  t[1 + tail.size()] = '\r';
  p.image = w.substr(0, w.size() - kPatched);
  p.image += static_cast<char>(how.fill);
  p.image += static_cast<char>(how.input.empty() ? 1 : 0);
  p.image += d + t;
  p.image += static_cast<char>(how.squeeze ? 1 : 0);
  p.image += static_cast<char>(exe.size() & 0xFF);
  p.image += static_cast<char>(exe.size() >> 8);
  p.image += exe;
  return p;
}

std::string tail_of(const std::vector<std::string>& args) {
  std::string t;
  for (const std::string& a : args) t += " " + a;
  return t;
}

Run outcome(const dosbox::Result& result) {
  Run r;
  r.finished = result.finished;
  r.status = result.status;
  size_t at = result.out.find(kMarker);
  if (at == std::string::npos) {
    r.out = result.out;
    r.problem = "the wrapper reported no standard error (status " + std::to_string(result.status) +
                "): " + test::escaped(result.out);
    return r;
  }
  r.out = result.out.substr(0, at);
  r.err = result.out.substr(at + kMarker.size());
  return r;
}

}  // namespace vek::native
