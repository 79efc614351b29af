#include "checksum/tool.h"

#include <memory>

#include "checksum/modes.h"
#include "checksum/options.h"
#include "checksum/report.h"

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
