// Jump optimisation: jumps to the next instruction disappear, and jumps to
// jumps go straight to the end of the chain.
#pragma once

#include <cstdint>

#include "optimizer/chunk.h"

namespace vek::optimizer {

struct JumpTables {
  static constexpr int kLabels = vcode::kLabels;
  static constexpr uint16_t kUndefined = 0xFFFF;
  // Indexed by label minus the chunk's lowest label: the position after the
  // CLAB that defines the label.
  uint16_t labels[kLabels];
  // Chain marks by position: a position is visited by the current chain when
  // its mark equals `chain`.
  uint32_t visited[kChunkSize + 1];
  uint32_t chain = 0;
};

// True when a jump was removed (the chunk holds GLUE).
bool optimise_jumps(Chunk& c, JumpTables& t);

}  // namespace vek::optimizer
