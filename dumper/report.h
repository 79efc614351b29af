// The dumper's messages and its one error routine: "VKDUMP: position:
// message" on standard error, after the output written so far has been
// flushed.
#pragma once

#include <cstdint>

#include "runtime/classlib/viostream.h"
#include "runtime/classlib/vstring.h"
#include "runtime/core/diagnostics.h"

namespace vek::dumper {

enum class Message : uint8_t {
  NotVcode,
  Version,
  InvalidListed,    // an instruction number above 88 while listing
  InvalidMeasured,  // GLUE or a number above 88 while measuring
  StringSize,
  CannotOpen,
  ReadFailed,
  WriteFailed,
  Internal,
  OutOfMemory,
};

class Report {
 public:
  Report(io::Stream& out, core::Diagnostics& diag) : out_(out), diag_(diag) {}
  // Reports the error that ends the run; always false, for the caller to
  // return.
  bool error(uint64_t position, Message what, str::Arg arg = 0);

 private:
  io::Stream& out_;
  core::Diagnostics& diag_;
};

}  // namespace vek::dumper
