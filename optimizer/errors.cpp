/*
 * Raises fatal errors as exceptions and formats one as a two-line message on standard error.
 */
#include "optimizer/errors.h"

#include <charconv>
#include <cstring>
#include <string_view>

#include "runtime/core/core.h"

namespace vek::optimizer {

void fail(const char* message) { throw Failure{message}; }
void fail(const char* message, unsigned detail) { throw Failure{message, true, detail}; }

void report(uint64_t position, const Failure& failure) {
  char line[256];
  size_t n = 0;
  auto put = [&](std::string_view s) {
    // Clips the text to the room left, so an overlong message loses its tail instead of
    // overrunning the line.
    size_t k = std::min(s.size(), sizeof line - n);
    std::memcpy(line + n, s.data(), k);
    n += k;
  };
  auto number = [&](uint64_t v) {
    // A 64-bit value has at most 20 digits, so to_chars cannot run out of room.
    char digits[24];
    auto r = std::to_chars(digits, digits + sizeof digits, v);
    put(std::string_view(digits, static_cast<size_t>(r.ptr - digits)));
  };
  put("VKOPT: ");
  number(position);
  put(": ");
  put(failure.message);
  if (failure.has_detail) {
    put(": ");
    number(failure.detail);
  }
  put(core::kNewline);
  put("terminating.");
  put(core::kNewline);
  core::write(2, line, n);
}

}  // namespace vek::optimizer
