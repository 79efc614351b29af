// Meaning preservation: a program runs under vkx with the same results as
// it is and as vkopt leaves it. Any Vcode program can be checked this way,
// hand-built or compiled and linked by the toolchain.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "tests/harness/harness.h"

namespace vek::optimizer::test {

struct Comparison {
  std::string optimized;              // what vkopt wrote
  vek::test::RunResult plain, after;  // vkx on the program, and on `optimized`
};

// Optimizes `program` and runs both forms under vkx with `args`, each in a
// fresh directory; adds a test failure when vkopt fails or when standard
// output, standard error or the exit code differ.
Comparison expect_same_behaviour(std::string_view program, const std::vector<std::string>& args = {});

// Compiles the VEK sources (file paths) in order with vktrn in one fresh
// directory, each finding the classes of the earlier ones in CLASSDIR, and
// links them with vkld three ways: as compiled, as compiled and then
// optimized as a program, and from modules optimized one by one. Adds a test
// failure unless all three run alike under vkx; returns the run of the
// program as compiled.
vek::test::RunResult expect_compiled_alike(const std::vector<std::string>& sources,
                                           const std::vector<std::string>& args = {});

// The start of a module that writes words to standard output: INIT 7 1,
// CALL 1, HALT 0, DATA 0, vek_write as interface 1, a scratch word at data
// label 2, and the globals of `data` (assembler text).
std::string module_start(std::string_view data = {});

// The words written that way, signed.
std::vector<int> words(std::string_view out);

// Assembler text that writes the top word to standard output, low byte first.
inline constexpr std::string_view kOut = "; SAVG 2; NUM 1; LDGV 2; NUM 2; NUM 0; ICALL 1; CLEAN 4; POP;";

}  // namespace vek::optimizer::test
