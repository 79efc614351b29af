// A table of instruction sequences and what the optimizer makes of them.
#pragma once

#include <gtest/gtest.h>

#include <initializer_list>
#include <string_view>

#include "optimizer/test/support.h"

namespace vek::optimizer::test {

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
