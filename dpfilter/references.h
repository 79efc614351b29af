// Who references whom: a list of referenced labels for every procedure
// label, the roots (procedure addresses in static data), the interface IDs
// that ICALL uses, and the reachability marks computed from them. All
// tables have fixed sizes.
#pragma once

#include <cstdint>

#include "vcode/vcode.h"

namespace vek::dpfilter {

using vcode::kLabels;
// The interface IDs that ICALL may use.
inline constexpr int kInterfaceIds = vcode::kFilterInterfaces;
// 16384 words at two words a node; node 0 ends a list, so 8191 are usable.
inline constexpr int kNodes = 8192;

class References {
 public:
  References() { clear(); }
  void clear();

  // Starts procedure `proc` with an empty list.
  void open(uint16_t proc) { heads_[proc] = 0; }
  // Adds `label` to the list of `proc`, or to the roots; false when the
  // pool is full. A label already in the list is not added again.
  bool reference(uint16_t proc, uint16_t label) { return add(heads_[proc], label); }
  bool root(uint16_t label) { return add(root_, label); }
  void use(uint16_t id) { used_[id] = 1; }

  // Marks everything reachable from `entry` (none when negative) and from
  // the roots.
  void mark(int entry);
  bool marked(uint16_t label) const { return label < kLabels && marks_[label]; }
  bool used(uint16_t id) const { return id < kInterfaceIds && used_[id]; }

 private:
  struct Node {
    uint16_t label;
    uint16_t next;
  };
  bool add(uint16_t& head, uint16_t label);
  void walk(uint16_t label);

  uint16_t heads_[kLabels];
  uint16_t root_;
  Node pool_[kNodes];
  uint16_t nodes_;  // in use, counting node 0
  uint8_t marks_[kLabels];
  uint8_t used_[kInterfaceIds];
  uint16_t stack_[kLabels];  // the walk's pending labels; each is pushed once
};

}  // namespace vek::dpfilter
