// Removes every GLUE instruction from the chunk.
#pragma once

#include "optimizer/chunk.h"

namespace vek::optimizer {

void squeeze(Chunk& c);

}  // namespace vek::optimizer
