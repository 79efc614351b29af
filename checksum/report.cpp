/*
 * Builds a message line in memory from a fixed text and an optional file name, then sends it to
 * standard error.
 */
#include "checksum/report.h"

#include <iterator>

#include "runtime/core/core.h"
#include "runtime/classlib/vstring.h"

namespace vek::checksum {

namespace {

// Indexed by the value of Message, so the order must follow the enum.
constexpr const char* kText[] = {
    "could not open",   "file read error", "corrupt checksum entry", "file size mismatch",
    "invalid checksum", "updating",        "file write error",       "internal error",
};
static_assert(std::size(kText) == static_cast<size_t>(Message::Internal) + 1);

}  // namespace

void report(Message what, const char* name) {
  // A whole message in one write, whatever the name's length.
  std::string line = str::format("VKSUM: %S", {kText[static_cast<size_t>(what)]});
  // An empty name still adds ": "; only null leaves it out.
  if (name) str::append_format(line, ": %S", {name});
  line.append(core::kNewline);
  core::write(2, line.data(), line.size());
}

}  // namespace vek::checksum
