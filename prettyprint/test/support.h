// Running vkprint in the tool tests, and the VEK sources they feed it.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "tests/harness/harness.h"

namespace vkprint_test {

vek::test::RunResult print(std::vector<std::string> args, std::string_view input = {},
                           const vek::test::RunOptions& options = {});

// One run: arguments and standard input, and what it must give.
struct Case {
  const char* what;
  std::vector<std::string> args;
  std::string input;
  std::string out = {}, err = {};
  int status = 0;
};
void check(const Case& c, const vek::test::RunOptions& options = {});

// A message line as vkprint writes it.
std::string error(int line, const std::string& text);

std::string fixture(std::string_view name);
// The fixtures that are whole VEK modules, in the order they compile.
inline const std::vector<std::string> kModules = {"vek.vek", "stack.vek", "shapes.vek"};

// Every *.vek file of the class library and the examples, sorted.
std::vector<std::string> project_sources();

}  // namespace vkprint_test
