#include "compiler/diagnostics.h"

#include <cstdio>
#include <cstring>

#include "runtime/core/core.h"

namespace vek::compiler {

namespace {

// Appends as much of s as fits, keeping room for the terminator.
void append(char* buf, size_t cap, size_t& len, std::string_view s) {
  size_t n = std::min(s.size(), cap - 1 - len);
  std::memcpy(buf + len, s.data(), n);
  len += n;
}

}  // namespace

void Diagnostics::set_module(std::string_view starred) {
  size_t n = std::min(starred.size(), sizeof module_ - 1);
  std::memcpy(module_, starred.data(), n);
  module_[n] = '\0';
}

void Diagnostics::report(std::string_view message, std::string_view name) {
  char buf[640];
  size_t len = 0;
  append(buf, sizeof buf, len, "VKTRN: ");
  if (module_[0]) {
    append(buf, sizeof buf, len, module_);
    append(buf, sizeof buf, len, ": ");
  }
  char num[16];
  std::snprintf(num, sizeof num, "%d", line ? *line : 0);
  append(buf, sizeof buf, len, num);
  append(buf, sizeof buf, len, ": ");
  append(buf, sizeof buf, len, message);
  if (!name.empty()) {
    append(buf, sizeof buf, len, ": ");
    append(buf, sizeof buf, len, name);
  }
  append(buf, sizeof buf, len, core::kNewline);
  core::write(2, buf, len);
  ++count_;
}

void Diagnostics::error(std::string_view message, std::string_view name) {
  report(message, name);
  if (count_ == kMaxErrors) {
    count_ = 0;
    fatal("too many errors");
  }
}

void Diagnostics::fatal(std::string_view message, std::string_view name) {
  report(message, name);
  char buf[32];
  size_t len = 0;
  append(buf, sizeof buf, len, "terminating.");
  append(buf, sizeof buf, len, core::kNewline);
  core::write(2, buf, len);
  throw Fatal{};
}

}  // namespace vek::compiler
