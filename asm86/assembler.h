// One run: statements read line by line from `in`, the text image written
// to `out` when no error occurred, messages to `err`. Returns the exit
// status; nothing escapes.
#pragma once

namespace vek::asm86 {

int run_tool(int in, int out, int err);

}  // namespace vek::asm86
