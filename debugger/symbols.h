// The program and its sources together: the name, file and line of every
// text address, the addresses of a line or a procedure, and the variables
// a name stands for in a procedure. A module is matched with its source by
// the order of their procedures; a module without a source (or one that
// does not match) still has its addresses and whatever its LINE
// instructions say.
#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "debugger/program.h"
#include "debugger/source.h"

namespace vek::debugger {

struct Symbol {
  enum class Kind { Argument, Local, Instance, Global, Constant } kind;
  std::string name;
  int slot = 0;          // Argument, Local: as LDL takes it; Instance: as LDI takes it
  uint16_t address = 0;  // Global
  int value = 0;         // Constant
  Shape shape = Shape::Scalar;
  int words = 1;  // storage in words (0: not known)
  int bytes = 0;  // a byte vector's byte count (0: not known)
};

// Where a text address lies.
struct Place {
  int module = -1;                    // -1: outside every module
  const Code* code = nullptr;         // its procedure, if any
  const Procedure* source = nullptr;  // the procedure's declaration, if known
  int line = 0;                       // 0: no line known
};

class Symbols {
 public:
  // sources[i] belongs to module i (nullptr: none). Mismatches are noted
  // in warnings().
  Symbols(Program program, std::vector<const SourceInfo*> sources);

  const Program& program() const { return program_; }
  const std::vector<std::string>& warnings() const { return warnings_; }
  const SourceInfo* source(int module) const;
  // The file name of a module's source (without its directory), or empty.
  std::string file(int module) const;

  Place place(uint16_t address) const;
  // "fact", "stack.push", "*sieve*" for a module body, "??" when unknown.
  std::string name(const Code* code) const;
  const Procedure* declaration(const Code* code) const;
  // The class whose instance variables `code` sees through self, or empty.
  std::string klass(const Code* code) const;

  // The module that a file name denotes (as given, or its last part), or -1.
  int module_of_file(std::string_view file) const;
  // The module whose source is the default for a bare line number: the
  // last one with a source, else the last with lines; -1 when none.
  int default_module() const;
  // The first LINE of the line, or of the next line that has one, in each
  // procedure of the module where it occurs; *line is set to that line.
  std::vector<uint16_t> line_addresses(int module, int* line) const;
  // The procedures a name denotes: NAME, CLASS.NAME or *MODULE*, case
  // folded; a bare name also finds methods and private procedures of
  // classes.
  std::vector<const Code*> find_procedures(std::string_view name) const;
  // Where a stop at a procedure belongs: its first LINE, else its entry.
  uint16_t stop_address(const Code* code) const;

  // What `name` denotes in `code` at text address pc: an argument or a
  // local declared before pc, an instance variable of its class, a global
  // of its module or of any module, a constant of its source.
  std::optional<Symbol> lookup(const Code* code, uint16_t pc, std::string_view name) const;
  std::vector<Symbol> arguments(const Code* code) const;
  // The locals declared before pc; for a name declared twice, the later.
  std::vector<Symbol> locals(const Code* code, uint16_t pc) const;

 private:
  struct Naming {
    std::string name;
    const Procedure* source = nullptr;
    std::string klass;
  };
  void match(int module, const SourceInfo& src);
  Symbol local_symbol(const Code* code, size_t index) const;

  Program program_;
  std::vector<const SourceInfo*> sources_;
  std::map<const Code*, Naming> names_;
  std::map<std::pair<int, size_t>, std::string> ivar_class_;  // (module, ISYM index) -> class
  std::vector<std::string> warnings_;
};

}  // namespace vek::debugger
