// vkdump: lists and measures Vcode files.
#include <span>

#include "dump.h"
#include "options.h"

int main(int argc, char** argv) {
  using namespace vek::dumper;
  Options options;
  if (!parse(std::span<const char* const>(argv + 1, argc > 0 ? argc - 1 : 0), options)) {
    usage();
    return 1;
  }
  Dumper dumper(options);
  try {
    return dumper.run();
  } catch (...) {
    dumper.internal_error();
  }
  return 1;
}
