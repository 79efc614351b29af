// Named rulesets in a rule file: a line holding the name, then rule lines
// of white space, "-", a group letter, white space and the value.
#pragma once

#include "prettyprint/report.h"
#include "prettyprint/rules.h"

namespace vek::prettyprint {

// Applies the ruleset `name` from `file`, or, when no file was given, from
// the first of ./vkprint.rules, $HOME/.vkprint.rules and
// $VEKDIR/vkprint.rules that can be opened.
void load_ruleset(const char* name, const char* file, Rules& rules, Report& report);

}  // namespace vek::prettyprint
