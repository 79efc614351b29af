#include "linker/report.h"

#include <algorithm>
#include <array>
#include <charconv>

#include "runtime/core/core.h"

namespace vek::linker {

namespace {

constexpr const char* kFatalText[] = {
    "illegal opcode",
    "unsupported Vcode version",
    "symbol table overflow",
    "link map overflow",
    "interface symbol table overflow",
    "interface reference map overflow",
    "too many modules",
    "too many libraries",
    "cannot create LIBDIR file",
    "name too long",
    "unexpected end of input",
    "cannot read input",
    "cannot write output",
    "out of memory",
    "internal error",
};
static_assert(std::size(kFatalText) == static_cast<size_t>(Fatal::Internal) + 1);

constexpr const char* kErrorText[] = {
    "duplicate symbol",           "unresolved external reference", "unresolved external label",
    "duplicate interface symbol", "unresolved interface",          "unresolved interface reference",
};
static_assert(std::size(kErrorText) == static_cast<size_t>(Error::UnresolvedInterfaceReference) + 1);

constexpr std::string_view kPrefix = "VKLD: ";

}  // namespace

void Report::fatal(uint64_t position, Fatal what) {
  char digits[24];
  auto r = std::to_chars(digits, digits + sizeof digits, position);
  line({digits, static_cast<size_t>(r.ptr - digits)}, kFatalText[static_cast<size_t>(what)]);
}

void Report::error(std::string_view name, Error what) {
  failed_ = true;
  line(name, kErrorText[static_cast<size_t>(what)]);
}

void Report::error(uint16_t number, Error what) {
  char digits[8];
  auto r = std::to_chars(digits, digits + sizeof digits, number);
  error({digits, static_cast<size_t>(r.ptr - digits)}, what);
}

void Report::line(std::string_view subject, std::string_view message) {
  // Names are at most 255 bytes, so a line always fits; one write keeps it whole.
  std::array<char, 384> buf;
  size_t n = 0;
  auto add = [&](std::string_view s) {
    size_t k = std::min(s.size(), buf.size() - n);
    core::memcopy(buf.data() + n, s.data(), k);
    n += k;
  };
  add(kPrefix);
  add(subject.substr(0, 255));
  add(": ");
  add(message);
  add(core::kNewline);
  core::write(2, buf.data(), n);
}

}  // namespace vek::linker
