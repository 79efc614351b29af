// The debugging information of a Vcode program as the loader will lay it
// out: text addresses of procedures and LINE instructions, data addresses
// of globals, the frame slots of LSYM and the instance slots of ISYM, and
// the modules in link order. A linked program keeps its modules in link
// order and calls their bodies in that order at its end (the start-up
// sequence after label 0); a module's labels lie above those of the
// modules before it, which gives its place in the text.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace vek::debugger {

struct LineMark {
  uint16_t address;  // of the LINE instruction
  int line;
};

struct FrameSymbol {  // LSYM: an argument (negative slot) or a local
  std::string name;
  int16_t slot;
  uint16_t at;  // the text address it was declared at
};

// A procedure as the text holds it, from its HDR or MHDR to the next one.
struct Code {
  uint16_t entry = 0, end = 0;
  bool method = false;  // MHDR
  int hint = -1;        // the HINT after the header: the words a call pushes
  std::vector<FrameSymbol> symbols;
  std::vector<LineMark> lines;  // in address order

  // The words a call pushes for arguments (without the receiver); -1 when
  // no HINT says.
  int arguments() const { return hint < 0 ? -1 : method ? hint - 1 : hint; }
};

struct GlobalSymbol {  // GSYM
  std::string name;
  uint16_t address;
  int words;            // 1 for a scalar (VEC 0), else the VEC count; 0 when not known
  bool vector = false;  // VEC with a count
  bool bytes = false;   // a byte vector (HINT 2 after its VEC)
};

struct InstanceSymbol {  // ISYM
  std::string name;
  uint16_t slot;
};

struct Module {
  uint16_t base = 0;             // added to its labels by the linker
  uint16_t begin = 0, end = 0;   // its text
  std::vector<Code> procedures;  // in text order
  int body = -1;                 // the module body among them
  std::vector<GlobalSymbol> globals;
  std::vector<InstanceSymbol> ivars;
  bool has_lines = false;
};

struct Program {
  std::vector<Module> modules;  // in link order
  uint16_t startup_begin = 0, startup_end = 0;
  uint16_t etext = 0, edata = 0;

  // The linker's code: what comes before the first module (the jump to the
  // start-up sequence) and the sequence itself.
  bool in_startup(uint16_t address) const {
    return (address >= startup_begin && address < startup_end) ||
           (!modules.empty() && address < modules.front().begin);
  }
  // nullptr outside every module (the start-up sequence, beyond Etext).
  const Module* module_at(uint16_t address) const;
  const Code* code_at(uint16_t address) const;
  // The LINE that covers address in its procedure, or nullptr.
  const LineMark* line_at(uint16_t address) const;
  int module_index(const Module* m) const { return m ? static_cast<int>(m - modules.data()) : -1; }
};

// Reads a program or a module file; nullopt with *error set when the bytes
// are no Vcode.
std::optional<Program> read_program(std::string_view bytes, std::string* error);

}  // namespace vek::debugger
