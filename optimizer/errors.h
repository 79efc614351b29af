// Every message of the optimizer is fatal: a pass or the reader calls
// fail(), and the main loop reports the failure with the input position.
#pragma once

namespace vek::optimizer {

struct Failure {
  const char* message;
  bool has_detail = false;
  unsigned detail = 0;  // shown in decimal
};

[[noreturn]] inline void fail(const char* message) { throw Failure{message}; }
[[noreturn]] inline void fail(const char* message, unsigned detail) { throw Failure{message, true, detail}; }

}  // namespace vek::optimizer
