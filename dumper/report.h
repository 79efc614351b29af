// The dumper's one error routine: "VKDUMP: position: message" on standard
// error, after the output written so far has been flushed.
#pragma once

#include <cstdint>

#include "runtime/classlib/viostream.h"
#include "runtime/classlib/vstring.h"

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
};

class Report {
 public:
  explicit Report(io::Stream& out) : out_(out) {}
  // Reports the error that ends the run; always false, for the caller to
  // return.
  bool error(uint64_t position, Message what, str::Arg arg = 0);

 private:
  io::Stream& out_;
};

}  // namespace vek::dumper
