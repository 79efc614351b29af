/*
 * Keeps all reference lists as index-linked chains in one shared pool and finds what is reachable
 * with an explicit stack. The lists must be complete before mark runs.
 */
#include "dpfilter/references.h"

#include <cstring>

namespace vek::dpfilter {

void References::clear() {
  std::memset(heads_, 0, sizeof heads_);
  root_ = 0;
  nodes_ = 1;
  std::memset(marks_, 0, sizeof marks_);
  std::memset(used_, 0, sizeof used_);
}

bool References::add(uint16_t& head, uint16_t label) {
  uint16_t* link = &head;
  // Stops at the zero that ends the list, in head or in the last node, so an empty list needs no
  // special case.
  for (; *link; link = &pool_[*link].next)
    if (pool_[*link].label == label) return true;
  if (nodes_ == kNodes) return false;
  pool_[nodes_] = {label, 0};
  *link = nodes_++;
  return true;
}

void References::walk(uint16_t label) {
  if (label >= kLabels || marks_[label]) return;
  int depth = 0;
  marks_[label] = 1;
  stack_[depth++] = label;
  while (depth > 0) {
    uint16_t proc = stack_[--depth];
    for (uint16_t n = heads_[proc]; n; n = pool_[n].next) {
      uint16_t to = pool_[n].label;
      if (marks_[to]) continue;
      // Marked when pushed, not when popped; otherwise two lists naming one label could stack it
      // twice and overrun stack_.
      marks_[to] = 1;
      stack_[depth++] = to;
    }
  }
}

void References::mark(int entry) {
  if (entry >= 0) walk(static_cast<uint16_t>(entry));
  for (uint16_t n = root_; n; n = pool_[n].next) walk(pool_[n].label);
}

}  // namespace vek::dpfilter
