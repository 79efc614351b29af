// The command line: option letters acting in the order given, then at
// most one input file.
#pragma once

#include <span>

#include "prettyprint/report.h"
#include "prettyprint/rules.h"

namespace vek::prettyprint {

enum class Outcome { Print, Usage, Help };

// Applies the options to rules (loading rulesets as they come) and sets
// input to the file named, or null for standard input. An unknown letter,
// or a value missing at the end, asks for the usage text; -? for the long
// help.
Outcome read_command_line(std::span<const char* const> args, Rules& rules, Report& report,
                          const char*& input);

// On standard error.
void write_usage();
void write_help();

}  // namespace vek::prettyprint
