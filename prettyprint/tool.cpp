#include "prettyprint/tool.h"

#include "prettyprint/command_line.h"
#include "prettyprint/printer.h"

namespace vek::prettyprint {

int run_tool(std::span<const char* const> args) {
  try {
    Printer printer;
    const char* input = nullptr;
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

}  // namespace vek::prettyprint
