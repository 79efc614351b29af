// Writes a finished chunk to the output.
#pragma once

#include "chunk.h"

namespace vek::opt {

void write_chunk(int fd, const Chunk& c);

}  // namespace vek::opt
