#include "codegen/jumps.h"

namespace vek::codegen {

void Jumps::clear() {
  count_ = 0;
  for (bool& s : short_) s = false;
}

bool Jumps::take(uint32_t at, uint16_t label) {
  // Beyond the table a branch stays near in every pass.
  if (count_ >= kSites) return false;
  at_[count_] = static_cast<uint16_t>(at);
  label_[count_] = label;
  address_[count_] = false;
  return short_[count_++];
}

bool Jumps::take_to(uint32_t at, uint16_t target) {
  if (count_ >= kSites) return false;
  at_[count_] = static_cast<uint16_t>(at);
  label_[count_] = target;
  address_[count_] = true;
  return short_[count_++];
}

bool Jumps::settle(const Labels& labels) {
  bool changed = false;
  for (int i = 0; i < count_; ++i) {
    const uint16_t label = label_[i];
    const bool fits =
        address_[i] ? reaches(at_[i], label)
                    : label < Labels::kCount && labels.defined(label) && reaches(at_[i], labels.find(label));
    if (fits != short_[i]) changed = true;
    short_[i] = fits;
  }
  return changed;
}

}  // namespace vek::codegen
