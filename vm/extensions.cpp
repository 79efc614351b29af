#include <iterator>

#include "vm/core_services.h"
#include "vm/extension.h"
#include "vm/system_ext.h"
#include "vm/ttyctl_ext.h"
#include "vm/xmem.h"

namespace vek::vm {

std::span<const Extension> extensions() {
#ifdef VEK_FUZZ
  // A fuzzed program runs inside the fuzzer: it starts no programs, moves
  // through no directories and takes no terminal.
  static const Extension kExtensions[] = {
      {"VEK", core_procedures()},
      {"XMem", xmem_procedures()},
  };
#else
  static const Extension kExtensions[] = {
      {"VEK", core_procedures()},
      {"System", system_procedures()},
      {"TTYCtl", ttyctl_procedures()},
      {"XMem", xmem_procedures()},
  };
#endif
  return kExtensions;
}

Procedure find_procedure(std::string_view name) {
  for (const Extension& x : extensions())
    for (const Entry& e : x.entries)
      if (name == e.name) return e.proc;
  return nullptr;
}

}  // namespace vek::vm
