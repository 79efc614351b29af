#include "dpfilter/options.h"

#include <cstring>
#include <string_view>

#include "runtime/core/core.h"

namespace vek::dpfilter {

std::string temp_directory(int argc, char** argv) {
  if (argc > 1) {
    std::string_view first = argv[1];
    if (first.size() >= 2 && first.starts_with("-T")) {
      if (first.size() > 2) return std::string(first.substr(2));
      // A one-character second argument (such as ".") counts as absent.
      if (argc > 2 && std::strlen(argv[2]) >= 2) return argv[2];
    }
  }
  // An empty TMP names no directory (it would put the file at the root).
  if (auto tmp = core::getenv("TMP"); tmp && !tmp->empty()) return *tmp;
  return ".";
}

}  // namespace vek::dpfilter
