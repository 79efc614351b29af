// Removes every GLUE instruction from the chunk.
#pragma once

#include "chunk.h"

namespace vek::opt {

void squeeze(Chunk& c);

}  // namespace vek::opt
