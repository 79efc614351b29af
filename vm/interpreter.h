#pragma once

namespace vek::vm {

class Machine;

// Executes the loaded text space from IP 0. The run ends by HALT, by a
// fault or by an extension; there is no return.
[[noreturn]] void run(Machine& m);

}  // namespace vek::vm
