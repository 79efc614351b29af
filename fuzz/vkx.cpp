// vkx loading the program in the fuzz input and running it for a bounded
// number of instructions, with the core and XMem extensions.
#include <unistd.h>

#include <memory>

#include "fuzz/harness.h"
#include "vm/interpreter.h"
#include "vm/loader.h"
#include "vm/machine.h"

namespace {
constexpr uint64_t kBudget = 200000;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace vek::vm;
  static char program[] = "prog.vx", argument[] = "7";
  static char* argv[] = {program, argument, nullptr};
  const vek::fuzz::Run sandboxed({});
  vek::fuzz::put_file(program, {data, size});
  auto m = std::make_unique<Machine>();
  m->argc = 2;
  m->argv = argv;
  m->budget = kBudget;
  try {
    load(*m, program);
    run(*m);
  } catch (const Ended&) {
  }
  for (size_t fd = 3; fd < m->handles.size(); ++fd)
    if (m->handles[fd]) ::close(static_cast<int>(fd));
  return 0;
}
