// vkx around the machine: the banner of a run without a program, and the
// guard that turns what escapes a run into a fault report.
#pragma once

#include <functional>

namespace vek::vm {

class Machine;

// The three lines vkx prints when it is given no program.
void print_banner();

// Runs body, the loading and running of the program in m. An exception
// that escapes it (an extension's own use of memory, say) ends the run
// with the fault report like any other error, after the leave hooks:
// "insufficient memory" when memory ran out, "internal error" otherwise.
void guard(Machine& m, const std::function<void()>& body);

}  // namespace vek::vm
