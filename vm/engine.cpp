// The choice of engine: the JIT where this build has one and VKX_JIT is not
// "0", else the slot loop over the translated text; the byte loop for a
// text that does not translate cleanly. The byte loop is the reference for
// both: they hand over to it where they cannot go on as it would.
#include <cstdlib>
#include <cstring>

#include "vm/interpreter.h"
#include "vm/machine.h"
#include "vm/translate.h"
#ifdef VKX_HAVE_JIT
#include "vm/jit/jit.h"
#endif

namespace vek::vm {

namespace {
#ifdef VEK_FUZZ
// The fuzz build's budget may end a run at any instruction.
constexpr HandOver kJit = HandOver::AtLeaders, kSlots = HandOver::Anywhere;
#else
constexpr HandOver kJit = HandOver::AtJumps, kSlots = HandOver::AtJumps;
#endif
}  // namespace

bool jit_selected() {
#ifdef VKX_HAVE_JIT
  const char* choice = std::getenv("VKX_JIT");
  return !choice || std::strcmp(choice, "0") != 0;
#else
  return false;
#endif
}

void run(Machine& m) {
#ifndef VKX_COUNT_INSTRUCTIONS
#ifdef VKX_HAVE_JIT
  if (jit_selected()) {
    Translation t = translate(m, kJit);
    if (t.clean) jit::run(m, t);  // returns when it cannot compile the text
  }
#endif
  Translation t = translate(m, kSlots);
  if (t.clean) run_translated(m, t);
#endif
  interpret(m, 0);
}

}  // namespace vek::vm
