#include "classmgr/tool.h"

#include "classmgr/options.h"
#include "classmgr/report.h"
#include "classmgr/session.h"

namespace vek::classmgr {

int run_tool(std::span<char* const> args) {
  try {
    Options o;
    switch (parse(args, o)) {
      case Parsed::Usage: write_usage(2); return 1;
      case Parsed::Help:
        if (write_help(1)) return 0;
        report({Message::FileWriteError, {}});
        return 1;
      case Parsed::Run: return run(o);
    }
  } catch (...) {
  }
  return 1;
}

}  // namespace vek::classmgr
