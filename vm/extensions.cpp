#include <iterator>

#include "core_services.h"
#include "extension.h"
#include "xmem.h"

namespace vek::vm {

std::span<const Extension> extensions() {
  // System and TTYCtl bring their tables with their own modules; until then
  // they offer no procedure, so an IPROC naming one is unsupported.
  static const Extension kExtensions[] = {
      {"VEK", core_procedures()},
      {"System", {}},
      {"TTYCtl", {}},
      {"XMem", xmem_procedures()},
  };
  return kExtensions;
}

Procedure find_procedure(std::string_view name) {
  for (const Extension& x : extensions())
    for (const Entry& e : x.entries)
      if (name == e.name) return e.proc;
  return nullptr;
}

}  // namespace vek::vm
