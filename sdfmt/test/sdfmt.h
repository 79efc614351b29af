// Running vksdfmt in a directory of its own, and the pieces the expected
// outputs are made of.
#pragma once

#include <initializer_list>
#include <string>
#include <string_view>
#include <vector>

#include "tests/harness/harness.h"

namespace vek::sdfmt::test {

// Each line followed by CR LF.
std::string lines(std::initializer_list<std::string_view> ls);
// Each line followed by LF, as documents are usually written.
std::string doc(std::initializer_list<std::string_view> ls);
// "VKSDFMT: " + message + CR LF.
std::string message(std::string_view text);

// Runs vksdfmt in `dir` (a fresh directory when empty, so that parallel
// tests never share a work file) with the document on standard input.
vek::test::RunResult vksdfmt(std::vector<std::string> args, std::string_view input,
                             const std::string& dir = {});

// A document, the arguments, and the standard output of a successful run.
struct Case {
  const char* what;
  std::vector<std::string> args;
  std::string input;
  std::string out;
};
void check(const Case& c);

// Names of the entries of dir, sorted.
std::vector<std::string> entries(const std::string& dir);

}  // namespace vek::sdfmt::test
