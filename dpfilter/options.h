// The command line of vkdpf.
#pragma once

#include <string>

namespace vek::dpfilter {

// The directory of the temporary file: from -Tdir or -T dir, else from TMP,
// else ".".
std::string temp_directory(int argc, char** argv);

}  // namespace vek::dpfilter
