// One run: statements read line by line from `in`, the text image written
// to `out` when no error occurred, messages to `err`. Returns the exit
// status.
#pragma once

namespace vek::asm86 {

int assemble(int in, int out, int err);

}  // namespace vek::asm86
