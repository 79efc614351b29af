// Case conversion of a token's text by its class's rule.
#pragma once

#include <cstddef>

#include "prettyprint/tables.h"

namespace vek::prettyprint {

// Lower case, upper case, or capital (lower case with the first character
// in upper case); only the letters A to Z and a to z change.
void convert(Conversion how, char* text, size_t length);

}  // namespace vek::prettyprint
