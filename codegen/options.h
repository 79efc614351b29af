// The command line of vkcgexe: one option at most, as the first argument.
#pragma once

#include <string>

namespace vek::codegen {

struct Options {
  bool verbose = false;   // -v: report the sizes
  std::string directory;  // of the temporary files
};

// -v, or -Tdir / -T dir (a next argument shorter than two characters counts
// as absent); the directory falls back to TMP, then ".".
Options parse(int argc, char** argv);

}  // namespace vek::codegen
