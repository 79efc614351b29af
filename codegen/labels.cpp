#include "codegen/labels.h"

#include "codegen/messages.h"

namespace vek::codegen {

void Labels::clear() {
  for (uint16_t& a : address_) a = kUndefined;
  for (Kind& k : kind_) k = Kind::Code;
  bss_base_ = 0;
  pass2_ = false;
}

void Labels::define(uint16_t label, Kind kind, uint16_t address) {
  if (label >= kCount) fail(Message::LabelTooBigDefine);
  if (defined(label)) fail(Message::LabelRedefinition);
  address_[label] = address;
  kind_[label] = kind;
}

uint16_t Labels::find(uint16_t label) const {
  if (label >= kCount) fail(Message::LabelTooBigFind);
  if (!defined(label)) {
    if (pass2_) fail(Message::UndefinedLabel);
    return kUndefined;
  }
  // BSS addresses are stored relative to the end of the data: with 0x200 data bytes, 0x10 resolves
  // to 0x210.
  if (kind_[label] == Kind::Bss) return static_cast<uint16_t>(address_[label] + bss_base_);
  return address_[label];
}

}  // namespace vek::codegen
