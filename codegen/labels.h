// The label table: every label a reader accepts, of three kinds, defined in pass 1 and looked
// up in both passes.
#pragma once

#include <cstdint>

#include "vcode/vcode.h"

namespace vek::codegen {

enum class Kind : uint8_t { Code, Data, Bss };

class Labels {
 public:
  static constexpr uint16_t kCount = vcode::kLabels;
  static constexpr uint16_t kUndefined = 0xFFFF;

  Labels() { clear(); }
  void clear();
  // From pass 2 on: undefined labels are errors, BSS labels lie behind the
  // data of `bss_base` bytes.
  void finish_pass1(uint16_t bss_base) {
    pass2_ = true;
    bss_base_ = bss_base;
  }

  // mklabel: "mklabel: label too big", "label redefinition".
  void define(uint16_t label, Kind kind, uint16_t address);
  // A defined label takes a new address (a code label, while the sizes of
  // the improved code settle).
  void move(uint16_t label, uint16_t address) { address_[label] = address; }
  // find: the address ("find: label too big"; an undefined label is
  // "undefined label" in pass 2 and 0xFFFF in pass 1).
  uint16_t find(uint16_t label) const;
  // For labels below kCount.
  bool defined(uint16_t label) const { return address_[label] != kUndefined; }
  bool is_bss(uint16_t label) const { return kind_[label] == Kind::Bss && defined(label); }
  bool is_code(uint16_t label) const { return kind_[label] == Kind::Code && defined(label); }

 private:
  uint16_t address_[kCount];
  Kind kind_[kCount];
  uint16_t bss_base_ = 0;
  bool pass2_ = false;
};

}  // namespace vek::codegen
