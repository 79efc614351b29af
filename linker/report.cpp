#include "linker/report.h"

#include <charconv>
#include <iterator>
#include <memory>

#include "linker/link.h"
#include "runtime/core/tool_main.h"

namespace vek::linker {

namespace {

// The enum value is the index, so the order must follow Fatal; the assertion below checks the
// count but not the order.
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

}  // namespace

void Report::fatal(uint64_t position, Fatal what) {
  out_.report_fatal({position}, kFatalText[static_cast<size_t>(what)]);
}

void Report::error(std::string_view name, Error what) {
  // The name leads the line even when it is empty: it is written as the
  // message, the text as its detail.
  out_.error({}, name, kErrorText[static_cast<size_t>(what)]);
}

void Report::error(uint16_t number, Error what) {
  char digits[8];
  auto r = std::to_chars(digits, digits + sizeof digits, number);
  error({digits, static_cast<size_t>(r.ptr - digits)}, what);
}

int run_tool() {
  // Memory is taken when the linker starts, so a lack of it is reported
  // at position 0.
  Report report;
  auto fatal = [&report](Fatal what) {
    return [&report, what](core::Diagnostics&) { report.fatal(0, what); };
  };
  return core::tool_main(report.writer(), [] { return std::make_unique<Linker>(0, 1, "LIBDIR")->run(); },
                         {fatal(Fatal::OutOfMemory), fatal(Fatal::Internal)});
}

}  // namespace vek::linker
