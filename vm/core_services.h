// The VEK core extension: the sixteen services of the core interface,
// reached by name through ICALL and by number through SYS.
#pragma once

#include <cstdint>
#include <span>

#include "vm/extension.h"

namespace vek::vm {

// A SYS primitive: the service, its argument count and which arguments
// (bit 0 for the first) are data addresses.
struct Primitive {
  Procedure proc;
  uint8_t argc;
  uint16_t mask;
};

inline constexpr int kPrimitives = 17;  // SYS 0 to 16
// The SYS numbers of the block services that compiled code does inline.
inline constexpr int kSysMemcopy = 2, kSysMemscan = 5;
extern const Primitive kPrimitiveTable[kPrimitives];

std::span<const Entry> core_procedures();

}  // namespace vek::vm
