// The choice of engine: the JIT where this build has one and VKX_JIT is not
// "0", else the interpreter, which is the reference for both.
#include <cstdlib>
#include <cstring>

#include "vm/interpreter.h"
#include "vm/machine.h"
#include "vm/translate.h"
#ifdef VKX_HAVE_JIT
#include "vm/jit/jit.h"
#endif

namespace vek::vm {

void run(Machine& m) {
#if defined(VKX_HAVE_JIT) && !defined(VKX_COUNT_INSTRUCTIONS)
  const char* choice = std::getenv("VKX_JIT");
  if (!choice || std::strcmp(choice, "0") != 0) {
#ifdef VEK_FUZZ
    constexpr bool kBudget = true;
#else
    constexpr bool kBudget = false;
#endif
    Translation t = translate(m, kBudget);
    if (t.clean) jit::run(m, t);
  }
#endif
  interpret(m, 0);
}

}  // namespace vek::vm
