#pragma once

namespace vek::vm {

// The three lines vkx prints when it is given no program.
void print_banner();

}  // namespace vek::vm
