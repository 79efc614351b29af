// The command line: option letters, then file names.
#pragma once

#include <span>

namespace vek::dumper {

enum class Mode { Summary, Header, Unassemble };

struct Options {
  Mode mode = Mode::Summary;
  bool hex = false;                    // numbers in hexadecimal
  bool one_line = false;               // one-line summaries, or the bare interpreter path
  std::span<const char* const> files;  // empty: standard input
};

// Reads arguments from the first on: each argument that begins with "-"
// contributes its further letters as options, and the first one that does
// not begins the file names. False on an unknown letter.
bool parse(std::span<const char* const> args, Options& options);

// Writes the usage text on standard error.
void usage();

}  // namespace vek::dumper
