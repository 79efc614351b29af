/*
 * Carries one run from the environment to the build of the goal, each step relying on state the
 * earlier ones left. The environment comes first because it decides DOS mode and with it the
 * default SHELL. Both default macros precede the makefile, whose lines may use them.
 */
#include "make/session.h"

#include "make/build.h"
#include "runtime/core/core.h"
#include "make/dump.h"
#include "make/macros.h"
#include "make/messages.h"
#include "make/model.h"
#include "make/resolve.h"
#include "make/rules.h"
#include "make/search.h"

namespace vek::make {

namespace {

void read_environment(State& s) {
  if (auto comspec = core::getenv("COMSPEC")) {
    s.comspec = *comspec;
    s.dos = true;
  }
  if (auto path = core::getenv("PATH")) set_search_path(s, path->c_str());
}

}  // namespace

void run(State& s) {
  read_environment(s);
  define(s, "MAKE", "vkmake");
  define(s, "SHELL", s.dos ? "command.com /c" : "/bin/sh -c");
  read_makefile(s);
  resolve(s);
  check_cycles(s);
  // The dumps need resolved dependencies, yet come before the target check, so -dm also prints the
  // macros of a makefile without rules.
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

}  // namespace vek::make
