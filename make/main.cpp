// vkmake: rebuilds files from a makefile of macros, rules and actions.
#include <memory>
#include <span>

#include "messages.h"
#include "options.h"
#include "session.h"
#include "state.h"

int main(int argc, char** argv) {
  using namespace vek::make;
  int status = 1;
  std::unique_ptr<State> s;
  try {
    s = std::make_unique<State>();
    s->system.init();
    if (!parse(std::span<const char* const>(argv + 1, argc > 0 ? argc - 1 : 0), s->options)) {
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
