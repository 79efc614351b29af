// Branch simplification: conditional branches on constants and on LNOT.
#pragma once

#include <cstdint>

#include "optimizer/chunk.h"

namespace vek::optimizer {

struct BranchTables {
  // Positions of the instructions passed that are not GLUE, so that the
  // previous instruction is known again after a rewrite removes one.
  uint16_t passed[kChunkSize];
};

void simplify_branches(Chunk& c, BranchTables& t);

}  // namespace vek::optimizer
