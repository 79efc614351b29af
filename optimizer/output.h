// Writes a finished chunk to the output.
#pragma once

#include "optimizer/chunk.h"

namespace vek::optimizer {

void write_chunk(int fd, const Chunk& c);

}  // namespace vek::optimizer
