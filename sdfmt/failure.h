// The failures of vksdfmt and the one routine that reports them.
#pragma once

#include <cstdint>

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

// Writes "VKSDFMT: message" and the line end on standard error.
void report(Message m);

}  // namespace vek::sdfmt
