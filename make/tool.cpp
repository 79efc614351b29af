// One run of vkmake: the command line, the environment, the makefile,
// resolution, dumps and the build of the goal.
#include "make/tool.h"

#include <memory>

#include "make/build.h"
#include "make/cleanup.h"
#include "make/macros.h"
#include "make/messages.h"
#include "make/model.h"
#include "make/options.h"
#include "make/output.h"
#include "make/resolve.h"
#include "make/rules.h"
#include "make/search.h"
#include "make/state.h"
#include "runtime/core/core.h"
#include "runtime/core/tool_main.h"

namespace vek::make {

namespace {

void read_environment(State& s) {
  if (auto comspec = core::getenv("COMSPEC")) {
    s.comspec = *comspec;
    s.dos = true;
  }
  if (auto path = core::getenv("PATH")) set_search_path(s, path->c_str());
}

// Ends with a Failure on any error.
void run(State& s) {
  read_environment(s);
  define(s, "MAKE", "vkmake");
  define(s, "SHELL", s.dos ? "command.com /c" : "/bin/sh -c");
  read_makefile(s);
  resolve(s);
  check_cycles(s);
  if (s.options.dump_macros) dump_macros(s);
  if (s.options.dump_targets) dump_targets(s);
  if (!s.targets) fail(s.line, Message::NoTargets);
  uint16_t goal = s.targets;
  if (const char* name = s.options.goal) {
    goal = find_target(s, name);
    if (!goal) fail(s.line, Message::UnknownGoal, {name});
  }
  build(s, goal);
}

}  // namespace

int run_tool(std::span<const char* const> args) {
  core::Diagnostics diag("VKMAKE: ");
  std::unique_ptr<State> s;
  // A failure that escapes the run is placed at the line reached.
  auto failed = [&](Message m) {
    return [&, m](core::Diagnostics& d) { d.report_fatal({place(s ? s->line : 0)}, text(m)); };
  };
  const core::Failures failures{.out_of_memory = failed(Message::OutOfMemory),
                                .internal_error = failed(Message::Internal)};
  const Interrupts interrupts;
  const int status = core::tool_main(
      diag,
      [&] {
        s = std::make_unique<State>();
        s->system.init();
        try {
          if (!parse(args, s->options)) {
            usage(*s);
            return 1;
          }
          run(*s);
          return 0;
        } catch (const Failure& f) {
          // A failure that an interrupt caused is no news.
          if (!Interrupts::pending()) report(f, diag);
          return 1;
        } catch (const Interrupted&) {
          return 1;
        }
      },
      failures);
  if (s) s->watched.discard(diag);
  if (s) s->system.fini();
  if (Interrupts::pending()) Interrupts::end();
  return status;
}

}  // namespace vek::make
