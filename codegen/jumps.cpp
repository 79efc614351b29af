#include "codegen/jumps.h"

namespace vek::codegen {

void Jumps::clear() {
  count_ = 0;
  for (bool& s : short_) s = false;
}

bool Jumps::take(uint32_t at, uint16_t label, int near) {
  // Beyond the table a branch stays near in every pass.
  if (count_ >= kSites) return false;
  at_[count_] = static_cast<uint16_t>(at);
  label_[count_] = label;
  address_[count_] = false;
  size_[count_] = static_cast<uint8_t>(short_[count_] ? 2 : near);
  return short_[count_++];
}

bool Jumps::take_to(uint32_t at, uint16_t target) {
  if (count_ >= kSites) return false;
  at_[count_] = static_cast<uint16_t>(at);
  label_[count_] = target;
  address_[count_] = true;
  size_[count_] = 2;
  return short_[count_++];
}

bool Jumps::settle(const Labels& labels) {
  bool changed = false;
  for (int i = 0; i < count_ && i < kSites; ++i) {
    const uint16_t label = label_[i];
    bool fits = address_[i] || (label < Labels::kCount && labels.defined(label));
    if (fits) {
      // A target ahead comes closer by what the branch itself saves.
      const uint16_t target = address_[i] ? label : labels.find(label);
      fits = target > at_[i] ? within(target, at_[i] + size_[i]) : reaches(at_[i], target);
    }
    if (fits != short_[i]) changed = true;
    short_[i] = fits;
  }
  return changed;
}

}  // namespace vek::codegen
