/*
 * Parses the arguments, runs the chosen mode on a heap-allocated Run, and turns an exception into
 * a report and exit code 1.
 */
#include "tool.h"

#include <memory>

#include "modes.h"
#include "options.h"
#include "report.h"

namespace vek::checksum {

int run_tool(std::span<const char* const> args) {
  auto mode = parse(args);
  if (!mode) {
    usage();
    return 1;
  }
  try {
    return std::make_unique<Run>()->run(*mode);
  } catch (...) {
    report(Message::Internal);
  }
  return 1;
}

}  // namespace vek::checksum
