/*
 * Brings a target up to date depth first: each newer dependency is built, then the target's
 * actions run if there was one or if its file is missing. The date in the target record links the
 * steps, as build() rereads it at the end and later comparisons see the new value. The
 * dependencies must form no cycle, since the recursion does not look for one.
 */
#include "make/build.h"

#include "make/action.h"
#include "make/cleanup.h"
#include "make/dates.h"
#include "make/model.h"
#include "make/output.h"

namespace vek::make {

namespace {

void run_actions(State& s, const Target& t) {
  s.line = t.line;
  if (!s.options.no_execution) s.watched.begin(text(s, t.name));
  Interrupts::check();  // one that came just after the last target's actions
  for (uint16_t a = t.actions; a; a = at<Action>(s, a)->next) {
    // Actions are counted as the lines right after the target's, so the first is t.line + 1.
    ++s.line;
    const char* command = text(s, at<Action>(s, a)->text);
    bool silent = command[0] == '@';
    if (!s.options.quiet && !silent) say(s, "\t%S", {command});
    if (!s.options.no_execution) run_action(s, command + (silent ? 1 : 0));
    Interrupts::check();
  }
  // Reached only when nothing threw; otherwise the watch stays set for discard().
  s.watched.clear();
}

}  // namespace

void build(State& s, uint16_t target) {
  ++s.depth;
  Target& t = *at<Target>(s, target);
  const char* name = text(s, t.name);
  trace(s, 1, "entering %S", {name});
  bool rebuild = nonexistent(t.date);
  for (uint16_t d = t.dependencies; d; d = at<Dependency>(s, d)->next) {
    uint16_t dependency = at<Dependency>(s, d)->ref;
    const Target& dt = *at<Target>(s, dependency);
    bool is_newer = newer(dt.date, t.date);
    char dependency_date[20], target_date[20];
    trace(s, is_newer ? 2 : 3, is_newer ? "%S (%S) is newer than %S (%S)" : "%S (%S) is older than %S (%S)",
          {text(s, dt.name), date_text(dt.date, dependency_date), name, date_text(t.date, target_date)});
    if (is_newer) {
      build(s, dependency);
      rebuild = true;
    }
  }
  if (rebuild) {
    trace(s, 1, "rebuilding %S", {name});
    run_actions(s, t);
  }
  read_date(name, t.date);
  trace(s, 1, "leaving %S", {name});
  --s.depth;
}

}  // namespace vek::make
