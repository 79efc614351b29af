/*
 * Parses the arguments and returns the exit status: 1 after bad arguments or an exception,
 * otherwise what Dumper::run returns.
 */
#include "dumper/tool.h"

#include "dumper/dump.h"
#include "dumper/options.h"

namespace vek::dumper {

int run_tool(std::span<const char* const> args) {
  Options options;
  if (!parse(args, options)) {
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

}  // namespace vek::dumper
