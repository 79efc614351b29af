#include "prettyprint/command_line.h"

#include <initializer_list>

#include "runtime/core/core.h"
#include "prettyprint/rulesets.h"
#include "runtime/classlib/viostream.h"

namespace vek::prettyprint {

namespace {

constexpr const char* kUsage[] = {
    "Usage: vkprint [-c conv] [-f file] [-o option] [-p prefix]",
    "\t[-r ruleset] [-s suffix] [-P prologue] [-E epilogue] [file]",
};

constexpr const char* kHelp[] = {
    "-E line   - append line to epilogue",
    "-P line   - append line to prologue",
    "-c rule   - specify conversion rule",
    "-f file   - load rulesets from given file",
    "-o [!]opt - set or reset (!opt) option",
    "-p rule   - specify token prefix",
    "-r set    - specify a predefined ruleset",
    "-s rule   - specify token suffix",
    "",
    "See $VEKDIR/vkprint.rules for example rules/options",
    "",
};

template <size_t N>
void write_lines(io::Stream& err, const char* const (&lines)[N]) {
  for (const char* line : lines) err.writef("%S%S", {line, core::kNewline});
}

}  // namespace

Outcome read_command_line(std::span<const char* const> args, Rules& rules, Report& report,
                          const char*& input) {
  const char* rule_file = nullptr;
  input = nullptr;
  for (size_t i = 0; i < args.size(); ++i) {
    const char* arg = args[i];
    if (arg[0] != '-') {
      input = arg;
      break;
    }
    for (const char* p = arg + 1; *p; ++p) {
      if (*p == '?') return Outcome::Help;
      const Setter set = setter(*p);
      if (!set && *p != 'f' && *p != 'r') return Outcome::Usage;
      // Every other option takes a value: the rest of its argument, or the
      // next argument.
      const char* value = p[1] ? p + 1 : i + 1 < args.size() ? args[++i] : nullptr;
      if (!value) return Outcome::Usage;
      if (set)
        (rules.*set)(value);
      else if (*p == 'f')
        rule_file = value;
      else
        load_ruleset(value, rule_file, rules, report);
      break;
    }
  }
  return Outcome::Print;
}

void write_usage() {
  char buffer[256];
  io::Stream err;
  err.attach(2, buffer, sizeof buffer, io::kWrite);
  write_lines(err, kUsage);
  err.flush();
}

void write_help() {
  char buffer[1024];
  io::Stream err;
  err.attach(2, buffer, sizeof buffer, io::kWrite);
  err.write(core::kNewline);
  write_lines(err, kUsage);
  err.write(core::kNewline);
  write_lines(err, kHelp);
  err.flush();
}

}  // namespace vek::prettyprint
