#include "compiler/diagnostics.h"

#include <algorithm>
#include <cstring>
#include <optional>

namespace vek::compiler {

namespace {
// A name accompanies the message only when there is one.
std::optional<std::string_view> detail(std::string_view name) {
  if (name.empty()) return std::nullopt;
  return name;
}
}  // namespace

void Diagnostics::set_module(std::string_view starred) {
  // A longer name is cut to 131 characters, which leaves the last byte of module_ for the NUL.
  size_t n = std::min(starred.size(), sizeof module_ - 1);
  std::memcpy(module_, starred.data(), n);
  module_[n] = '\0';
}

void Diagnostics::error(std::string_view message, std::string_view name) {
  out_.error({module_, line ? *line : 0}, message, detail(name));
}

void Diagnostics::fatal(std::string_view message, std::string_view name) {
  out_.fatal({module_, line ? *line : 0}, message, detail(name));
}

void Diagnostics::report_fatal(std::string_view message) {
  out_.report_fatal({module_, line ? *line : 0}, message);
}

}  // namespace vek::compiler
