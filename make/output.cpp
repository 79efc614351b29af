/*
 * Builds whole lines for messages, traces and dumps and sends them to standard output through
 * write_line, which ends the run when a write falls short. The dumps walk the pool lists by
 * offset. dump_targets needs resolve to have run, because it reads each dependency's `ref` as a
 * target and not as a name.
 */
#include "make/output.h"

#include <string>

#include "make/dates.h"
#include "make/messages.h"
#include "make/model.h"
#include "make/state.h"
#include "runtime/core/core.h"

namespace vek::make {

namespace {
void write_line(const State& s, std::string& line) {
  line.append(core::kNewline);
  // A partial write counts as a failure too, not just an error return.
  if (core::write(1, line.data(), line.size()) != static_cast<long>(line.size()))
    fail(s.line, Message::WriteError);
}
}  // namespace

void say(const State& s, const char* fmt, std::initializer_list<str::Arg> args) {
  std::string line = str::format(fmt, args);
  write_line(s, line);
}

void trace(const State& s, int level, const char* fmt, std::initializer_list<str::Arg> args) {
  if (level > s.options.trace) return;
  // At depth 2 the line starts with "++ ".
  std::string line(s.depth, '+');
  line += ' ';
  str::append_format(line, fmt, args);
  write_line(s, line);
}

void dump_macros(const State& s) {
  for (uint16_t m = s.macros; m; m = at<Macro>(s, m)->next) {
    const Macro& macro = *at<Macro>(s, m);
    say(s, "%S\t=\t%S", {text(s, macro.name), text(s, macro.value)});
  }
}

void dump_targets(const State& s) {
  for (uint16_t t = s.targets; t; t = at<Target>(s, t)->next) {
    const Target& target = *at<Target>(s, t);
    const char* name = text(s, target.name);
    char date[20];
    say(s, "# date(%S) = %S", {name, date_text(target.date, date)});
    std::string dependencies;
    for (uint16_t d = target.dependencies; d; d = at<Dependency>(s, d)->next) {
      // The first dependency is the one whose offset equals the list head, so blanks stand only
      // between names.
      if (d != target.dependencies) dependencies += ' ';
      dependencies += text(s, at<Target>(s, at<Dependency>(s, d)->ref)->name);
    }
    say(s, "%S:\t%S", {*name ? name : "(anonymous)", dependencies});
    for (uint16_t a = target.actions; a; a = at<Action>(s, a)->next)
      say(s, "\t%S", {text(s, at<Action>(s, a)->text)});
  }
}

}  // namespace vek::make
