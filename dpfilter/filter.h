// The three passes of vkdpf: copy the program to the temporary file while
// recording references, mark what the entry and the roots reach, and copy
// the file back without the unreachable procedures and the unused IPROC
// and CMAP pairs.
#pragma once

#include <span>

namespace vek::dpfilter {

// Filters standard input to standard output, the temporary file in the
// directory that -T dir, TMP or "." names (args are the words after the
// tool's name); the exit status (0, or 1 after a message). Nothing escapes.
int run_tool(std::span<const char* const> args);

}  // namespace vek::dpfilter
