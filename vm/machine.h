// The state of one run of the virtual machine: the text and data spaces,
// the registers, the loader's tables and the extensions' state, and the one
// way out of the run.
#pragma once

#include <algorithm>
#ifdef VEK_FUZZ
#include <bitset>
#endif
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "vcode/vcode.h"
#include "vm/extension.h"
#include "vm/system_ext.h"
#include "vm/ttyctl_ext.h"
#include "vm/xmem.h"

namespace vek::vm {

inline constexpr uint32_t kSpace = 63488;      // bytes a program may load into text and data
inline constexpr uint32_t kAddresses = 65536;  // every 16-bit address
using vcode::kInterfaces;
using vcode::kLabels;
inline constexpr int kMarks = 512;
using vcode::kNameMax;
inline constexpr uint16_t kUndefined = 0xFFFF;  // label table entry of an undefined label
// Fills the text space beyond Etext, so that running off the loaded code
// meets an illegal opcode without a test in the fetch.
inline constexpr uint8_t kNoCode = 0x7F;

// SP and FP are held as byte addresses (twice the word index), as the fault
// report shows them.
struct Registers {
  uint16_t ip = 0;
  uint16_t sp = static_cast<uint16_t>(kSpace);
  uint16_t fp = static_cast<uint16_t>(kSpace);
  uint16_t rr = 0;
  uint16_t self = 0;
};

// The instruction the fault report shows; op 0 shows none.
struct Current {
  uint8_t op = 0;
  uint16_t a = 0, b = 0;
};

// A label used before its definition: the heads of its reference chains in
// the text and data spaces, each the position of the last reference plus
// one (0: empty). A mark with both chains empty is free.
struct Mark {
  uint16_t label = 0;
  uint16_t text = 0;
  uint16_t data = 0;
  bool free() const { return text == 0 && data == 0; }
};

struct Interface {
  bool named = false;
  uint16_t len = 0;
  char name[kNameMax + 1] = {};
  Procedure proc = nullptr;
  uint16_t argc = 0;  // from CMAP
  uint16_t mask = 0;  // bit i set: argument i is a data address
  std::string_view view() const { return {name, len}; }
};

class Machine {
 public:
  Machine();
  Machine(const Machine&) = delete;
  Machine& operator=(const Machine&) = delete;

  // Text: room for an instruction's operand words after the last address.
  uint8_t text[kAddresses + 8];
  // Data: every 16-bit address, and one NUL after them that ends every
  // string a service reads.
  uint8_t data[kAddresses + 1] = {};
  uint16_t etext = 0, edata = 0;
  Registers regs;
  Current code;

  uint16_t labels[kLabels];
  Mark marks[kMarks];
  int marks_used = 0;
  Interface interfaces[kInterfaces];
  int last_iproc = -1;

  // The program's arguments: argument 0 is the program file as given.
  int argc = 0;
  char** argv = nullptr;

  XMemBlocks xmem;
  SystemState system;
  TtyState tty;

  // Set by the debugger, which takes the end of the run back: HALT, an
  // extension's exit and a fault then throw Returned instead of ending the
  // process, and a fault writes no report.
  bool give_back = false;

#ifdef VEK_FUZZ
  // The fuzz build runs programs inside the fuzzer's process: a run ends
  // after this many instructions, and a program uses no handle but the
  // standard three and those it opened itself (closed by the caller after
  // the run).
  uint64_t budget = UINT64_MAX;
  std::bitset<1024> handles;
#endif

  // The byte an address argument refers to; an argument the CMAP did not
  // mark as an address is taken as a data address all the same.
  uint8_t* at(const Arg& a) { return a.ref ? a.ref : data + static_cast<uint16_t>(a.n); }
  uint16_t address(const uint8_t* p) const { return static_cast<uint16_t>(p - data); }
  // n limited to the bytes from p to the end of the data space.
  size_t fit(size_t n, const uint8_t* p) const {
    return std::min(n, static_cast<size_t>(data + kAddresses - p));
  }

  // Hooks run once, last registered first, whenever the run ends: by HALT,
  // by a fault or by an extension (a terminal extension restores the
  // terminal here).
  using Hook = void (*)(Machine&);
  bool on_leave(Hook hook);

  // Ends the run with the exit status.
  [[noreturn]] void leave(int status);
  // Runs the hooks now (each runs once only), for a procedure that writes
  // a last message once the terminal is back before it leaves.
  void run_hooks();
  // Ends the run with the fault report of regs and code, and status 2. A
  // detail, even an empty one, follows the message after ": ".
  [[noreturn]] void fault(const char* message);
  [[noreturn]] void fault(const char* message, std::string_view detail);

 private:
  static constexpr int kHooks = 4;
  Hook hooks_[kHooks] = {};
  int nhooks_ = 0;
};

// The fault report with the start values, for a failure before a machine
// exists.
[[noreturn]] void fault_before_start(const char* message);

#ifdef VEK_FUZZ
// In the fuzz build the end of a run comes back to the caller as this
// exception instead of ending the process.
struct Ended {
  int status;
};
#endif

// The end of a run that Machine::give_back returns to the caller, after
// the leave hooks have run.
struct Returned {
  int status;
  bool fault;           // a fault (status 2), with its message
  std::string message;  // the first line of the fault report, after "VKX core fault: "
};

// Ends the process with the status (the fuzz build: throws Ended).
[[noreturn]] void end_process(int status);

}  // namespace vek::vm
