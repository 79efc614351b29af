// The programs the debugger's tests run: every NAME.vek of
// debugger/test/programs with a "! link:" line, built once into a
// directory that also holds the sources, as the tree's tools build them.
#pragma once

#include <string>
#include <vector>

#include "tests/harness/harness.h"

namespace vek::debugger::test {

// The directory with NAME.vek and NAME.vx of every program; a test
// failure when one does not build.
const std::string& programs();

// vkdb with the arguments, in programs(), with `input` on standard input.
vek::test::RunResult vkdb(const std::vector<std::string>& args, const std::string& input = {});
// vkx on a program there.
vek::test::RunResult vkx(const std::vector<std::string>& args, const std::string& input = {});

std::vector<std::string> words(const std::string& line);

}  // namespace vek::debugger::test
