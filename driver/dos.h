// vk dos: a DOS program of the current directory under DOSBox, headless.
#pragma once

#include <string>
#include <vector>

#include "driver/context.h"

namespace vek::driver {

// DOSBox along PATH; an Error (status 2) when there is none.
std::string dosbox_program();

// Runs `program` (FILE.exe or FILE.com) with the arguments as its command
// tail, the current directory as C:, and vk's standard input (unless it is
// a terminal) as the program's. The program's standard output is copied to
// vk's; the result is its exit code.
int run_dos(const std::string& program, const std::vector<std::string>& args);

}  // namespace vek::driver
