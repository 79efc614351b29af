// The branches of the improved code and their reach. A branch is a short
// jump (2 bytes) when its target lies within -128 to 127 bytes of its end,
// else a near one. Which is which is decided between passes from the layout
// of the pass before: the first pass takes every branch as near, and every
// later pass makes short the branches that fit in the layout of the one
// before it. Code only ever shrinks that way, so a branch that fitted still
// fits, and the passes can stop at any point: the last pass writes exactly
// the layout that the one before it measured.
#pragma once

#include <cstdint>

#include "codegen/labels.h"

namespace vek::codegen {

class Jumps {
 public:
  // Every branch takes at least two bytes of a text below 64 KB.
  static constexpr int kSites = 32768;

  Jumps() { clear(); }
  void clear();
  // A pass starts counting its branches from the first again.
  void begin() { count_ = 0; }
  // The next branch, which starts at `at`, goes to `label` and takes
  // `near` bytes when it is not short: true when it is short in this pass.
  bool take(uint32_t at, uint16_t label, int near);
  // The same for a branch to an address of this pass's code, behind it.
  bool take_to(uint32_t at, uint16_t target);
  // Decides the branches of the next pass by the layout of this one, in
  // which every label has its address; false when nothing changes.
  bool settle(const Labels& labels);

  // Whether the displacement reaches from the end of a short jump at `at`.
  static bool reaches(uint32_t at, uint16_t target) { return within(target, at + 2); }

 private:
  static bool within(uint32_t target, uint32_t from) {
    const int32_t d = static_cast<int32_t>(target) - static_cast<int32_t>(from);
    return d >= -128 && d <= 127;
  }
  uint16_t at_[kSites], label_[kSites];  // the label, or the address
  uint8_t size_[kSites];                 // in this pass
  bool short_[kSites], address_[kSites];
  int count_ = 0;
};

}  // namespace vek::codegen
