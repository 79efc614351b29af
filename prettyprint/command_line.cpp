/*
 * Applies command line options to the rules while core::scan_options walks the arguments. The
 * letter table gives each option an effect, and the callback either calls a setter of Rules, loads
 * a ruleset, or notes a file name or the wish for help. Since options act at once, their order
 * matters, and changes made before a bad option remain in rules.
 */
#include "prettyprint/command_line.h"

#include "prettyprint/rulesets.h"
#include "runtime/core/diagnostics.h"
#include "runtime/core/options.h"

namespace vek::prettyprint {

namespace {

constexpr const char* kUsageLine = "Usage: vkprint [-c conv] [-f file] [-o option] [-p prefix]";
constexpr const char* kUsageTail = "\t[-r ruleset] [-s suffix] [-P prologue] [-E epilogue] [file]";

constexpr const char* kUsage[] = {kUsageLine, kUsageTail};

constexpr const char* kHelp[] = {
    "",
    kUsageLine,
    kUsageTail,
    "",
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

// Kept as the id of a letter. The letters marked kRule share one branch, which finds the setter by
// the letter itself.
enum Effect { kRule, kRuleFile, kRuleset, kHelpText };

// Every letter but -? takes a value: the rest of its argument, or the
// next argument.
constexpr core::Letter kLetters[] = {
    {'c', core::Takes::Value, 0, kRule},       {'o', core::Takes::Value, 0, kRule},
    {'p', core::Takes::Value, 0, kRule},       {'s', core::Takes::Value, 0, kRule},
    {'P', core::Takes::Value, 0, kRule},       {'E', core::Takes::Value, 0, kRule},
    {'f', core::Takes::Value, 0, kRuleFile},   {'r', core::Takes::Value, 0, kRuleset},
    {'?', core::Takes::Nothing, 0, kHelpText},
};

}  // namespace

Outcome read_command_line(std::span<const char* const> args, Rules& rules, Report& report,
                          const char*& input) {
  // -f only records the name, and each later -r passes it on. With "-r a -f x -r b", a is loaded
  // with no file given and b with x.
  const char* rule_file = nullptr;
  bool help = false;
  size_t next = 0;
  const core::Scan scan = core::scan_options(
      args, kLetters,
      [&](const core::Option& o) {
        switch (o.letter.id) {
          case kHelpText: help = true; return -1;
          case kRuleFile: rule_file = o.values[0]; break;
          case kRuleset: load_ruleset(o.values[0], rule_file, rules, report); break;
          default: (rules.*setter(o.letter.letter))(o.values[0]);
        }
        return 0;
      },
      next);
  input = nullptr;
  // Tested before the scan result, so a -? that was reached gives the help text whatever the scan
  // returned.
  if (help) return Outcome::Help;
  if (scan != core::Scan::Ok) return Outcome::Usage;
  if (next < args.size()) input = args[next];
  return Outcome::Print;
}

void write_usage() { core::write_lines(2, kUsage); }
void write_help() { core::write_lines(2, kHelp); }

}  // namespace vek::prettyprint
