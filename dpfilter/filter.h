// The three passes of vkdpf: copy the program to the temporary file while
// recording references, mark what the entry and the roots reach, and copy
// the file back without the unreachable procedures and the unused IPROC
// and CMAP pairs.
#pragma once

#include <string>

namespace vek::dpfilter {

// Filters standard input to standard output with the temporary file in
// `directory`; the exit status (0, or 1 after a message).
int run(const std::string& directory);

}  // namespace vek::dpfilter
