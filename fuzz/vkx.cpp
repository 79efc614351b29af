// vkx loading the program in the fuzz input and running it for a bounded
// number of instructions, with the core and XMem extensions, once with each
// engine: the reference byte loop, the slot loop over the translated text
// and the JIT. Standard output, standard error and the exit status must be
// the same, and so must the data space after a run that ends by HALT or
// through an extension with another status than a fault's (a fault or the
// end of the budget may stop a run where the compiled code has not stored
// every word yet, which nothing after the end can see); any difference
// ends the fuzzer as a finding.
#include <sys/mman.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>

#include "fuzz/harness.h"
#include "vm/interpreter.h"
#include "vm/loader.h"
#include "vm/machine.h"
#include "vm/startup.h"
#include "vm/translate.h"
#ifdef VKX_HAVE_JIT
#include "vm/jit/jit.h"
#endif

namespace {

using namespace vek::vm;

constexpr uint64_t kBudget = 200000;
// The status of a fault, whose report the program may have silenced by
// closing standard error; a HALT with it is not compared either.
constexpr int kFaultStatus = 2;

enum class Engine { Bytes, Slots, Jit };

struct Outcome {
  std::string out, err;
  int status = -1;
  std::string data;  // empty where the run may have ended by a fault or the budget
  bool operator==(const Outcome&) const = default;
};

std::string contents(int fd) {
  std::string s;
  char buf[4096];
  ::lseek(fd, 0, SEEK_SET);
  for (ssize_t n; (n = ::read(fd, buf, sizeof buf)) > 0;) s.append(buf, static_cast<size_t>(n));
  return s;
}

// One run in a fresh sandbox, standard output and error caught in memory.
Outcome run_with(Engine engine, const uint8_t* data, size_t size) {
  static char program[] = "prog.vx", argument[] = "7";
  static char* argv[] = {program, argument, nullptr};
  const vek::fuzz::Run sandboxed({});
  vek::fuzz::put_file(program, {data, size});
  int out = ::memfd_create("out", 0), err = ::memfd_create("err", 0), saved_err = ::dup(2);
  if (out < 0 || err < 0 || saved_err < 0 || ::dup2(out, 1) < 0 || ::dup2(err, 2) < 0) std::abort();
  Outcome o;
  auto m = std::make_unique<Machine>();
  m->argc = 2;
  m->argv = argv;
  m->budget = kBudget;
  try {
    guard(*m, [&] {
      load(*m, program);
      if (engine == Engine::Slots) {
        Translation t = translate(*m, HandOver::Anywhere);
        if (t.clean) run_translated(*m, t);
      }
#ifdef VKX_HAVE_JIT
      if (engine == Engine::Jit) {
        Translation t = translate(*m, HandOver::AtLeaders);
        if (t.clean) jit::run(*m, t);
      }
#endif
      interpret(*m, 0);
    });
  } catch (const Ended& e) {
    o.status = e.status;
  }
  for (size_t fd = 3; fd < m->handles.size(); ++fd)
    if (m->handles[fd]) ::close(static_cast<int>(fd));
  if (::dup2(saved_err, 2) < 0) std::abort();
  ::close(saved_err);
  o.out = contents(out);
  o.err = contents(err);
  if (m->budget > 0 && o.status != kFaultStatus)
    o.data.assign(reinterpret_cast<const char*>(m->data), sizeof m->data);
  ::close(out);
  ::close(err);
  return o;
}

void differ(const char* engine, const Outcome& a, const Outcome& b) {
  std::fprintf(stderr,
               "vkx: the %s differs from the byte loop: status %d, not %d\n--- out\n%s\n--- err\n%s\n",
               engine, b.status, a.status, b.out.c_str(), b.err.c_str());
  for (size_t i = 0; i < a.data.size() && i < b.data.size(); ++i)
    if (a.data[i] != b.data[i]) {
      std::fprintf(stderr, "--- data: byte %zu is %d, not %d\n", i, b.data[i] & 0xFF, a.data[i] & 0xFF);
      break;
    }
  std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  Outcome bytes = run_with(Engine::Bytes, data, size);
  Outcome slots = run_with(Engine::Slots, data, size);
  if (!(slots == bytes)) differ("slot loop", bytes, slots);
#ifdef VKX_HAVE_JIT
  Outcome jit = run_with(Engine::Jit, data, size);
  if (!(jit == bytes)) differ("JIT", bytes, jit);
#endif
  return 0;
}
