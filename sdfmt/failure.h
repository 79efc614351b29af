// The failures of vksdfmt and their messages.
#pragma once

#include <cstdint>

#include "runtime/core/diagnostics.h"

namespace vek::sdfmt {

enum class Message : uint8_t {
  WordTooLong,
  IndexSpace,
  TooManyHeaders,
  FileCreation,
  TooManySections,
  TooManyStyles,
  KeywordFile,
  CreateWorkfile,
  ReopenWorkfile,
  WriteError,
};

// Thrown where the run cannot go on; the formatter catches it, cleans up
// and reports it.
struct Failure {
  Message message;
};

[[noreturn]] inline void fail(Message m) { throw Failure{m}; }

// Writes the message; every one ends the run.
void report(core::Diagnostics& diag, Message m);

}  // namespace vek::sdfmt
