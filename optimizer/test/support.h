// Helpers of the optimizer tests: Vcode written as text ("LDG 10; NUM 1; ADD"),
// assembled with the shared Builder, and run through vkopt.
#pragma once

#include <string>
#include <string_view>

#include "tests/harness/harness.h"

namespace vek::optimizer::test {

// Instructions separated by ';', each a name and its operands in decimal.
// Byte strings are not written this way; use vcode::Builder for them.
std::string assemble(std::string_view text);

// A module whose body procedure holds `body`:
// INIT 7 1, CLAB 1, HDR, HINT 0, body, END.
std::string procedure(std::string_view body);

vek::test::RunResult vkopt(std::string_view input);

// The listing of what vkopt makes of procedure(body), without the lines of
// the procedure around it; a failure when vkopt fails or changes them.
std::string optimized_body(std::string_view body);

// The listing of assemble(text).
std::string listing(std::string_view text);

// The message vkopt writes for a failure at `position`.
std::string message(int position, std::string_view text);

}  // namespace vek::optimizer::test
