// One pass over the concatenated modules: renumbering, resolution of
// external and interface references, the start-up sequence and LIBDIR.
#pragma once

#include <array>
#include <cstdint>
#include <string_view>

#include "linker/libraries.h"
#include "linker/linkmap.h"
#include "linker/report.h"
#include "linker/symbols.h"
#include "vcode/reader.h"
#include "vcode/vcode.h"

namespace vek::linker {

class Linker {
 public:
  static constexpr size_t kMaxModules = 256;

  Linker(int in_fd, int out_fd, const char* libdir);
  // Links the whole input; the exit code.
  int run();

 private:
  struct Stop {};  // thrown once a fatal message is out
  [[noreturn]] void fatal(Fatal what);

  void step(vcode::Insn& insn);
  void start_module(vcode::Insn& insn);
  void skip_preamble();
  void finish();

  uint16_t relocate(uint16_t label);
  std::string_view name(const vcode::Insn& insn);
  template <class Tree>
  void enter(Tree& tree, const vcode::Insn& insn, uint16_t value, Error duplicate, Fatal full);
  template <class Tree, class Map>
  void reference(const Tree& tree, Map& map, const vcode::Insn& insn, Error unresolved, Fatal full);
  void call(const vcode::Insn& insn, const int32_t* target, vcode::Op resolved, Error unknown);

  void emit(const vcode::Insn& insn) { out_.insn(insn); }
  void emit(vcode::Op op, uint16_t a = 0, uint16_t b = 0) { out_.op(op, a, b); }

  vcode::Reader in_;
  vcode::Writer out_;
  const char* libdir_;
  Report report_;

  // Labels: the current module's base and one above the highest label seen,
  // program-wide. Interface IDs: the base and the highest ID seen.
  uint32_t label_base_ = 0, label_top_ = 0;
  uint32_t interface_base_ = 0, interface_top_ = 0;

  SymbolTree<6144> symbols_;
  SymbolTree<2048> interfaces_;
  LinkMap<1023> links_;
  LinkMap<511> interface_links_;
  std::array<uint16_t, kMaxModules> modules_{};
  size_t module_count_ = 0;
  Libraries libraries_;
};

}  // namespace vek::linker
