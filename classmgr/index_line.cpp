/*
 * Builds a class's index line by walking the directory for module markers, the entries whose flags
 * are 0. Each marker's name loses its stars before it is compared or written, so the tests for the
 * base and for repeats work on bare module names.
 */
#include "classmgr/index_line.h"

namespace vek::classmgr {

namespace {

bool is_marker(const Directory& d, size_t i) { return d.entry(i).flags == 0; }

// "*io*" names the module io.
std::string_view module_of(const Directory& d, size_t i) {
  std::string_view marker = d.name(i);
  // A lone "*" is empty after this step, and the next one then finds nothing to remove.
  if (marker.starts_with('*')) marker.remove_prefix(1);
  if (marker.ends_with('*')) marker.remove_suffix(1);
  return marker;
}

bool listed_before(const Directory& d, size_t i, std::string_view module) {
  for (size_t j = 0; j < i; ++j)
    if (is_marker(d, j) && module_of(d, j) == module) return true;
  return false;
}

}  // namespace

void write_index_line(const Directory& d, std::string_view base, io::Stream& out) {
  out.write(base);
  out.writec(':');
  bool first = true;
  for (size_t i = 0; i < d.size(); ++i) {
    if (!is_marker(d, i)) continue;
    const std::string_view module = module_of(d, i);
    // A class of a module without a name ("**") names nothing to link.
    if (module.empty() || module == base || listed_before(d, i, module)) continue;
    // For base "list", the markers *io*, *list*, *io*, *str* give "list:io,str"; skipped markers
    // leave no comma.
    if (!first) out.writec(',');
    out.write(module);
    first = false;
  }
  out.writec('\n');
}

}  // namespace vek::classmgr
