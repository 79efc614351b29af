// Expression runs: maximal sequences of loads and operators, turned into
// trees, rewritten (element update, operand order) and written back.
#pragma once

#include <cstdint>

#include "optimizer/chunk.h"

namespace vek::optimizer {

struct RunTables {
  static constexpr int kNodes = 512;  // a run is given up at its 512th node
  static constexpr int16_t kNone = -1;
  struct Node {
    uint8_t code;      // the opcode byte
    uint16_t operand;  // 0 when the opcode has none
    int16_t left, right;
  };
  Node nodes[kNodes];
  int16_t roots[kNodes];  // bottom first
  int node_count = 0, root_count = 0;
};

// True when the chunk now holds GLUE.
bool rewrite_runs(Chunk& c, RunTables& t);

}  // namespace vek::optimizer
