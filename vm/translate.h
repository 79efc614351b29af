// The loaded text space decoded once for the engines: the instructions in
// text order with their operands, the map between Vcode addresses and
// instruction positions, where control can enter, and what the fault
// report's kept operand is at each instruction.
#pragma once

#include <climits>
#include <cstdint>
#include <vector>

namespace vek::vm {

class Machine;

struct Decoded {
  uint16_t addr = 0;  // of the opcode byte
  uint16_t next = 0;  // the address after the instruction
  uint8_t op = 0;     // instruction number
  uint16_t a = 0, b = 0;
};

// Per instruction.
enum InsnFlag : uint8_t {
  kLeader = 1,       // starts a straight run: control arrives here other than from the instruction before
  kEntry = 2,        // a return point or a label: a return, CALR or a hand-over may arrive here
  kKeepOperand = 4,  // its operand must be kept at run time (see `kept`)
  kReached = 8,      // reachable from address 0 or an entry
};

// The operand the interpreter keeps for an instruction without one is the
// first operand of the last instruction executed that had one. Where that
// is not one number for every way of getting there, it is held at run time.
inline constexpr int32_t kHeld = -1;
inline constexpr int32_t kLoose = INT32_MIN;

struct Translation {
  // False when the text holds a byte that no engine but the interpreter
  // executes as the interpreter does (an opcode byte whose bit 7 does not
  // match its operands, a directive, an invalid number, an instruction
  // running past Etext): such a program is interpreted throughout.
  bool clean = false;
  std::vector<Decoded> code;
  std::vector<int32_t> index;  // every address below Etext: the instruction starting there, or -1
  std::vector<uint8_t> flags;
  // The kept operand on arrival at each instruction: the number, or kHeld.
  std::vector<int32_t> kept;
  // Words on the stack of the current frame on arrival (FP − SP, halved),
  // where every static way there agrees, or kLoose. A procedure body starts
  // at 0 after HDR, at 1 after MHDR; the run starts at 0 (SP = FP).
  std::vector<int32_t> height;

  int at(uint16_t addr) const { return addr < index.size() ? index[addr] : -1; }
  bool has(int i, InsnFlag f) const { return flags[i] & f; }
};

// Where an engine may hand the run over to the interpreter, which then
// needs the kept operand: only where a return or CALR leaves for an
// address no instruction starts at, also at every leader (the JIT under the
// fuzz build's instruction budget), or anywhere (the slot loop under it).
enum class HandOver { AtJumps, AtLeaders, Anywhere };
Translation translate(const Machine& m, HandOver where);

// Whether an instruction number has a successor other than the next
// instruction, or none; whether control goes on to the next one.
bool ends_run(uint8_t op);
bool falls_through(uint8_t op);
// The instruction numbers whose target is a run-time value: returns and
// CALR; the kept operand must be known there.
bool jumps_anywhere(uint8_t op);

}  // namespace vek::vm
