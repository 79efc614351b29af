#include "prettyprint/tool.h"

#include "prettyprint/command_line.h"
#include "prettyprint/printer.h"
#include "runtime/core/tool_main.h"

namespace vek::prettyprint {

int run_tool(std::span<const char* const> args) {
  core::Diagnostics diag("VKPRINT: ");
  // Outside the run, so that a failure nobody expected still shows the
  // line it was reached at.
  Report report(diag);
  const core::Failures failures{
      .out_of_memory = [&](core::Diagnostics&) { report.report("out of memory"); },
      .internal_error = [&](core::Diagnostics&) { report.report("internal error"); },
  };
  return core::tool_main(
      diag,
      [&] {
        Printer printer(report);
        const char* input = nullptr;
        switch (read_command_line(args, printer.rules(), report, input)) {
          case Outcome::Usage: write_usage(); return 1;
          case Outcome::Help: write_help(); return 1;
          case Outcome::Print: break;
        }
        return printer.print(input);
      },
      failures);
}

}  // namespace vek::prettyprint
