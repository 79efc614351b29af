// What both translations do alike: the directives, which build the data
// and bind the interface procedures but make no code, and the instructions
// that no translation accepts.
#pragma once

#include "codegen/data.h"
#include "codegen/libraries.h"
#include "codegen/reader.h"

namespace vek::codegen {

// Carries out insn when it is one of them and says so; false for an
// instruction that makes code.
bool directive(const Instruction& insn, int pass, DataSegment& data, Libraries& libraries);

}  // namespace vek::codegen
