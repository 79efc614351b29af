// vkprint: copies a VEK source to standard output token by token, with the
// case conversions, prefixes and suffixes, HTML escaping and re-layout that
// its options and rulesets ask for.
#include <span>

#include "command_line.h"
#include "printer.h"

int main(int argc, char** argv) {
  using namespace vek::prettyprint;
  try {
    Printer printer;
    const char* input = nullptr;
    const std::span<const char* const> args(argv + 1, argc > 0 ? argc - 1 : 0);
    switch (read_command_line(args, printer.rules(), printer.report(), input)) {
      case Outcome::Usage: write_usage(); return 1;
      case Outcome::Help: write_help(); return 1;
      case Outcome::Print: break;
    }
    return printer.print(input);
  } catch (...) {
    // Stopped, after the message was written.
    return 1;
  }
}
