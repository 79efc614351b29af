/*
 * Turns the outcome of a run into an exit status: a command line that is not Ok and an exception
 * both give 1, otherwise the value of run is passed on.
 */
#include "tool.h"

#include "failure.h"
#include "formatter.h"
#include "options.h"

namespace vek::sdfmt {

int run_tool(std::span<const char* const> args) {
  try {
    Settings s;
    switch (parse(args, s)) {
      case Parsed::Usage: usage(); return 1;
      case Parsed::TooManyStyles: report(Message::TooManyStyles); return 1;
      case Parsed::Ok: break;
    }
    return run(s);
  } catch (...) {
    return 1;
  }
}

}  // namespace vek::sdfmt
