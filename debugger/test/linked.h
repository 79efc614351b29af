// A small linked program of two modules, as vkld joins them, for the tests
// of the debugger's reading of programs.
#pragma once

#include <string>

namespace vek::debugger::test {

// Module one (labels from 0): globals g (a word) and buf (three words with
// HINT 2), procedure f(a) at text 3 with a local t and lines 3 and 4, and
// its body at 21 (line 6). Module two (labels from 5): its instance
// symbols before its first label, the method bump(by) at 36 (line 2), a
// global made, and a body without lines at 45. The start-up sequence is
// at 47; Etext is 64. Without `symbols`, no LINE, LSYM, GSYM or ISYM.
std::string two_modules(bool symbols = true);

// Their sources: the procedures and declarations the modules were
// compiled from.
extern const char* const kModuleOne;
extern const char* const kModuleTwo;

}  // namespace vek::debugger::test
