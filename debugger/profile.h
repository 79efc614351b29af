// The profile of one run: the instructions executed at each text address,
// summed by procedure and by source line, sorted by what they cost.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "debugger/symbols.h"

namespace vek::debugger {

struct Profile {
  struct Procedure {
    std::string name;   // as the debugger names it; "??" with its address when unknown
    std::string where;  // FILE:LINE of its first line, or empty
    uint64_t instructions = 0, calls = 0;
  };
  struct Line {
    std::string where;  // FILE:LINE, or "line N" when the file is not known
    std::string text;   // the source line without its indentation
    uint64_t instructions = 0;
  };
  uint64_t total = 0;
  std::vector<Procedure> procedures;  // those that ran, most instructions first
  std::vector<Line> lines;
};

// counts: one counter per text address.
Profile make_profile(const Symbols& symbols, const uint64_t* counts);

// The profile file.
std::string profile_text(const Profile& p, std::string_view program);
// The line on standard error.
std::string profile_summary(const Profile& p, std::string_view file);

}  // namespace vek::debugger
