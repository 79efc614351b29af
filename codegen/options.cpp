#include "codegen/options.h"

#include <cstring>
#include <string_view>

#include "runtime/core/core.h"

namespace vek::codegen {

Options parse(int argc, char** argv) {
  Options o;
  std::string_view first = argc > 1 ? argv[1] : "";
  if (first == "-v") {
    o.verbose = true;
  } else if (first.starts_with("-T")) {
    if (first.size() > 2)
      o.directory = first.substr(2);
    else if (argc > 2 && std::strlen(argv[2]) >= 2)
      o.directory = argv[2];
  }
  if (o.directory.empty()) {
    // An empty TMP names no directory; it must not become the root.
    o.directory = core::getenv("TMP").value_or("");
    if (o.directory.empty()) o.directory = ".";
  }
  return o;
}

}  // namespace vek::codegen
