#include "make/tool.h"

#include <memory>

#include "make/messages.h"
#include "make/options.h"
#include "make/session.h"
#include "make/state.h"

namespace vek::make {

int run_tool(std::span<const char* const> args) {
  int status = 1;
  std::unique_ptr<State> s;
  try {
    s = std::make_unique<State>();
    s->system.init();
    if (!parse(args, s->options)) {
      usage();
    } else {
      run(*s);
      status = 0;
    }
  } catch (const Failure& f) {
    report(f);
  } catch (...) {
  }
  if (s) s->system.fini();
  return status;
}

}  // namespace vek::make
