// Unassembling: one line per instruction, its address, name and operands.
#pragma once

#include "dumper/options.h"
#include "dumper/report.h"
#include "dumper/source.h"
#include "runtime/classlib/viostream.h"

namespace vek::dumper {

// Lists the instructions from INIT to the end of the file, addressed from
// INIT. False after an error.
bool unassemble(Source& in, io::Stream& out, const Options& options, Report& report);

}  // namespace vek::dumper
