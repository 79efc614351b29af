#include "vm/machine.h"

#include <cstdlib>
#include <cstring>

namespace vek::vm {

Machine::Machine() {
  std::memset(text, kNoCode, sizeof text);
  std::fill(std::begin(labels), std::end(labels), kUndefined);
}

bool Machine::on_leave(Hook hook) {
  if (nhooks_ == kHooks) return false;
  hooks_[nhooks_++] = hook;
  return true;
}

void Machine::run_hooks() {
  // A hook that ends the run itself must not run the others twice.
  while (nhooks_ > 0) hooks_[--nhooks_](*this);
}

void Machine::leave(int status) {
  run_hooks();
  if (give_back) throw Returned{status, false, {}};
  end_process(status);
}

void end_process(int status) {
#ifdef VEK_FUZZ
  throw Ended{status};
#else
  std::exit(status);
#endif
}

}  // namespace vek::vm
