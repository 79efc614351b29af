// The size summary of a Vcode file: load image, text, data and the largest
// stack frame.
#pragma once

#include <cstdint>

#include "dumper/options.h"
#include "dumper/report.h"
#include "dumper/source.h"
#include "runtime/classlib/viostream.h"

namespace vek::dumper {

// Sizes are words, as the loader counts them.
struct Sizes {
  uint16_t image = 0;  // every byte read, the start of the file included
  uint16_t text = 0;
  uint16_t data = 0;
  uint16_t frame = 0;  // the largest stack frame, in bytes
};

// Reads the instructions from INIT to the end. False after an error.
bool measure(Source& in, Report& report, Sizes& sizes);

void print_summary(io::Stream& out, const Options& options, const char* name, const Source& in,
                   const Sizes& sizes);

}  // namespace vek::dumper
