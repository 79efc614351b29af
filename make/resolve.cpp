/*
 * Turns the dependency names into links to targets, then searches depth first from each target for
 * a path back to it. resolve must run once and first, since it overwrites the name offset in
 * `ref`.
 */
#include "make/resolve.h"

#include "make/messages.h"
#include "make/model.h"

namespace vek::make {

namespace {

// Whether `goal` is reachable from the dependencies of `from`; `mark`
// tells the targets visited in this search.
bool reaches(State& s, uint16_t from, uint16_t goal, uint16_t mark) {
  for (uint16_t d = at<Target>(s, from)->dependencies; d; d = at<Dependency>(s, d)->next) {
    uint16_t t = at<Dependency>(s, d)->ref;
    if (t == goal) return true;
    Target* target = at<Target>(s, t);
    // Without this, a cycle that does not contain `goal` would recurse forever.
    if (target->visited == mark) continue;
    target->visited = mark;
    if (reaches(s, t, goal, mark)) return true;
  }
  return false;
}

}  // namespace

void resolve(State& s) {
  // Targets added below join the list being walked; they have no dependencies, so the walk still
  // ends.
  for (uint16_t t = s.targets; t; t = at<Target>(s, t)->next) {
    for (uint16_t d = at<Target>(s, t)->dependencies; d; d = at<Dependency>(s, d)->next) {
      Dependency* dep = at<Dependency>(s, d);
      const char* name = text(s, dep->ref);
      uint16_t target = find_target(s, name);
      dep->ref = target ? target : add_target(s, name, 0);
    }
  }
}

void check_cycles(State& s) {
  uint16_t mark = 0;
  // A fresh mark per start outdates earlier visits without clearing them. Marks begin at 1 because
  // new targets hold 0.
  for (uint16_t t = s.targets; t; t = at<Target>(s, t)->next)
    if (reaches(s, t, t, ++mark)) fail(s.line, Message::CyclicDependency, {text(s, at<Target>(s, t)->name)});
}

}  // namespace vek::make
