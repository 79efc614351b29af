/*
 * Turns the words after the program name into settings and runs the formatter with them. A refused
 * command line gives status 1 before any formatting starts; parsing and the run share one
 * diagnostics object inside tool_main.
 */
#include "sdfmt/tool.h"

#include "runtime/core/tool_main.h"
#include "sdfmt/failure.h"
#include "sdfmt/formatter.h"
#include "sdfmt/options.h"

namespace vek::sdfmt {

int run_tool(std::span<const char* const> args) {
  core::Diagnostics diag("VKSDFMT: ");
  return core::tool_main(diag, [&] {
    Settings s;
    const Parsed parsed = parse(args, s);
    switch (parsed.kind) {
      case Parsed::Usage: usage(); return 1;
      case Parsed::TooManyStyles: report(diag, Message::TooManyStyles); return 1;
      case Parsed::BadNumber: diag.report_fatal({}, refusal(parsed)); return 1;
      case Parsed::Ok: break;
    }
    return run(s, diag);
  });
}

}  // namespace vek::sdfmt
