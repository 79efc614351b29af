/*
 * Prints the macro and target lists by following their offsets until 0.
 */
#include "make/dump.h"

#include <string>

#include "make/dates.h"
#include "make/model.h"
#include "make/output.h"

namespace vek::make {

// The last macro added comes first, because define() links new ones in front; a redefined macro
// keeps its place.
void dump_macros(const State& s) {
  for (uint16_t m = s.macros; m; m = at<Macro>(s, m)->next) {
    const Macro& macro = *at<Macro>(s, m);
    say("%S\t=\t%S", {text(s, macro.name), text(s, macro.value)});
  }
}

void dump_targets(const State& s) {
  for (uint16_t t = s.targets; t; t = at<Target>(s, t)->next) {
    const Target& target = *at<Target>(s, t);
    const char* name = text(s, target.name);
    char date[20];
    say("# date(%S) = %S", {name, date_text(target.date, date)});
    std::string dependencies;
    for (uint16_t d = target.dependencies; d; d = at<Dependency>(s, d)->next) {
      // Comparing with the head of the list puts a space before each name but the first: "a b".
      if (d != target.dependencies) dependencies += ' ';
      dependencies += text(s, at<Target>(s, at<Dependency>(s, d)->ref)->name);
    }
    say("%S:\t%S", {*name ? name : "(anonymous)", dependencies});
    // Printed as stored, so a leading '@' or '-' still shows.
    for (uint16_t a = target.actions; a; a = at<Action>(s, a)->next)
      say("\t%S", {text(s, at<Action>(s, a)->text)});
  }
}

}  // namespace vek::make
