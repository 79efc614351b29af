// The command line: option letters, the makefile name and the goal.
#pragma once

#include <span>

namespace vek::make {

struct Options {
  bool no_execution = false;       // -n
  bool quiet = false;              // -q
  bool dump_macros = false;        // -dm
  bool dump_targets = false;       // -dt
  int trace = 0;                   // -dx and a digit: 0 to 9
  bool no_builtin_cd = false;      // -c
  bool pass_to_comspec = false;    // -S
  const char* makefile = nullptr;  // -f
  const char* goal = nullptr;
};

// False when the words ask for the usage text.
bool parse(std::span<const char* const> words, Options& options);

struct State;
// Writes the usage text on standard output.
void usage(const State& s);

}  // namespace vek::make
