// vksum: makes, checks and updates checksum lists, and digests standard
// input.
#include <memory>
#include <span>

#include "modes.h"
#include "options.h"
#include "report.h"

int main(int argc, char** argv) {
  using namespace vek::checksum;
  auto mode = parse(std::span<const char* const>(argv + 1, argc > 0 ? argc - 1 : 0));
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
