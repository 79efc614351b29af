#include "sdfmt/tool.h"

#include "sdfmt/failure.h"
#include "sdfmt/formatter.h"
#include "sdfmt/options.h"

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
