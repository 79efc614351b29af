// Running vktrn on a source text in a directory of its own, and reading
// the module it wrote as a listing.
#pragma once

#include <map>
#include <string>
#include <string_view>

#include "tests/harness/harness.h"

namespace compiler_test {

struct Compiled {
  std::string module;   // standard output, byte for byte
  std::string listing;  // the module listed one instruction a line
  std::string err;
  int status = -1;
};

// Compiles in dir with VEKDIR unset unless env sets it.
Compiled compile(std::string_view source, const std::string& dir,
                 const std::map<std::string, std::string>& env = {});
// Compiles in a fresh directory.
Compiled compile(std::string_view source);

// The listing without the preamble INIT 7 1, CALL 1, HALT 0, DATA 0.
std::string declarations(const std::string& listing);
// The code of the module body: the lines after CLAB 1, HDR, HINT 0 and
// before the closing END.
std::string body(const std::string& listing);

// One diagnostic line as vktrn writes it.
std::string diag(std::string_view text);

std::string fixture(std::string_view name);

}  // namespace compiler_test
