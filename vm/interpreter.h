#pragma once

#include <cstdint>

namespace vek::vm {

class Machine;
struct Translation;

// Executes the loaded text space from IP 0 with the engine that VKX_JIT
// selects. The run ends by HALT, by a fault or by an extension; there is
// no return.
[[noreturn]] void run(Machine& m);

// The interpreter's loop over the translated text (vm/threaded.cpp), from
// m.regs.ip on.
[[noreturn]] void run_translated(Machine& m, const Translation& t);

// Whether VKX_JIT leaves the JIT on (in a build that has one).
bool jit_selected();

// The reference interpreter, from m.regs.ip on, with `kept` as the operand
// the last instruction with operands left (0 at the start of a run).
[[noreturn]] void interpret(Machine& m, uint16_t kept);

// What the debugger asks of the reference interpreter: to stop before
// chosen instructions, to know where each one begins, and to count them.
struct Watch {
  const uint8_t* stops = nullptr;  // a flag per text address: ask stop() before the instruction there
  uint64_t* counts = nullptr;      // a counter per text address, or nullptr
  uint16_t at = 0;                 // where the instruction being executed begins
  // With m.regs as before the instruction; true stops the run there.
  virtual bool stop(Machine& m) = 0;

 protected:
  ~Watch() = default;
};

// The reference interpreter under a watch, from m.regs.ip on, with the
// operand m.code keeps; the instruction at m.regs.ip runs without asking.
// It returns when the watch stops it (m.regs and m.code then hold the
// state); the run ends by HALT, a fault or an extension as in interpret().
void interpret(Machine& m, Watch& watch);

// SYS n and ICALL id with the registers and the current instruction in m:
// the checks and their faults, the arguments from the stack, the call. The
// result is the new RR.
uint16_t call_primitive(Machine& m, uint16_t n);
uint16_t call_interface(Machine& m, uint16_t id);

}  // namespace vek::vm
