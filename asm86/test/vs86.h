// Running vs86 on a source text, and showing its bytes as hexadecimal.
#pragma once

#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <string_view>

#include "tests/harness/disassembly.h"
#include "tests/harness/harness.h"

namespace vek::asm86::test {

inline vek::test::RunResult vs86(std::string_view source) {
  return vek::test::run({vek::test::tool("vs86")}, source);
}

using vek::test::hex;

struct Case {
  const char* source;
  const char* bytes;  // in hexadecimal, as hex() shows them
};

// Assembles every case (behind `prefix`) and expects its exact bytes.
template <size_t N>
void expect_bytes(const Case (&cases)[N], std::string_view prefix = {}) {
  for (const Case& c : cases) {
    std::string source = std::string(prefix) + c.source + "\n";
    SCOPED_TRACE(source);
    auto r = vs86(source);
    EXPECT_EQ(r.err, "");
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(hex(r.out), c.bytes);
  }
}

}  // namespace vek::asm86::test
