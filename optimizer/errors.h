// Every message of the optimizer is fatal: a pass or the reader calls
// fail(), and the main loop reports the failure with the input position.
#pragma once

#include <cstdint>

namespace vek::optimizer {

struct Failure {
  const char* message;
  bool has_detail = false;
  unsigned detail = 0;  // shown in decimal
};

[[noreturn]] void fail(const char* message);
[[noreturn]] void fail(const char* message, unsigned detail);

// Writes "VKOPT: position: message[: detail]", a line end, "terminating."
// and a line end to standard error.
void report(uint64_t position, const Failure& failure);

}  // namespace vek::optimizer
