// The interface between the interpreter and its extensions. An extension is
// a table of (name, procedure) pairs; IPROC binds an interface ID to a
// procedure by its name, searching the extensions in a fixed order.
#pragma once

#include <cstdint>
#include <span>
#include <string_view>

namespace vek::vm {

class Machine;

inline constexpr int kMaxArgs = 16;

// One argument of an ICALL: a number, or, when the CMAP marks it as an
// address, a reference to a byte of the data space.
struct Arg {
  int32_t n;     // the word sign-extended; for a reference, the data address (0 to 65535)
  uint8_t* ref;  // the referenced byte, or nullptr for a number
};

// Receives the arguments in call order (first argument first) and returns a
// value of which the program sees the low 16 bits. A procedure may end the
// run through Machine::leave.
using Procedure = int32_t (*)(Machine&, const Arg* args);

struct Entry {
  const char* name;
  Procedure proc;
};

struct Extension {
  const char* name;  // as the banner lists it
  std::span<const Entry> entries;
};

// The extensions in their search order: VEK core, System, TTYCtl, XMem.
std::span<const Extension> extensions();

// The procedure of the first extension that has `name` (exact bytes), or
// nullptr.
Procedure find_procedure(std::string_view name);

}  // namespace vek::vm
