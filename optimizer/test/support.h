// Helpers of the optimizer tests: Vcode written as text ("LDG 10; NUM 1; ADD"),
// assembled with the shared Builder, and run through vkopt.
#pragma once

#include <gtest/gtest.h>

#include <initializer_list>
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

// A table of instruction sequences and what the optimizer makes of them.
struct Case {
  std::string_view in;
  std::string_view out;  // "" when everything disappears
};

inline void expect_rewrites(std::initializer_list<Case> cases) {
  for (const Case& c : cases) EXPECT_EQ(optimized_body(c.in), listing(c.out)) << "input: " << c.in;
}

// Sequences that must come out unchanged.
inline void expect_unchanged(std::initializer_list<std::string_view> bodies) {
  for (std::string_view b : bodies) EXPECT_EQ(optimized_body(b), listing(b)) << "input: " << b;
}

}  // namespace vek::optimizer::test
