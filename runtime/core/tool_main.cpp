#include "runtime/core/tool_main.h"

#include <csignal>
#include <new>

namespace vek::core {

namespace {
// A handler that throws in turn must not let the exception escape.
void report(Diagnostics& diag, const std::function<void(Diagnostics&)>& handler, const char* message) {
  try {
    if (handler)
      handler(diag);
    else
      diag.report_fatal({}, message);
  } catch (...) {
  }
}
}  // namespace

int tool_main(Diagnostics& diag, const std::function<int()>& run, const Failures& failures) {
  std::signal(SIGPIPE, SIG_IGN);
  try {
    return run();
  } catch (const Fatal&) {
  } catch (const std::bad_alloc&) {
    report(diag, failures.out_of_memory, "out of memory");
  } catch (...) {
    report(diag, failures.internal_error, "internal error");
  }
  return 1;
}

}  // namespace vek::core
