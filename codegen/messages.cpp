#include "codegen/messages.h"

#include <iterator>
#include <optional>

namespace vek::codegen {

namespace {

// Indexed by Message.
constexpr const char* kTexts[] = {
    "accumulator not active in PUSH()",
    "stack underflow in POP()",
    "unknown instruction in LOAD()",
    "accumulator not active in UNARY()",
    "unknown instruction in UNARY()",
    "too few operands in BINARY()",
    "@local in BINARY()",
    "@ivar in BINARY()",
    "bad mode in BINARY()",
    "stack underflow in BINARY()",
    "unknown relation in BINARY()",
    "too few operands in STORE()",
    "bad mode in STORE()",
    "no active reg in PCALL(CALR)",
    "too few operands in BRANCH()",
    "too few operands in GENERATE(?NEXT)",
    "too few operands in GENERATE(SWAP)",
    "unknown instruction in GENERATE()",
    "LOADLIB: missing signature",
    "mklabel: label too big",
    "label redefinition",
    "find: label too big",
    "undefined label",
    "data segment overflow",
    "text segment overflow",
    "too many BSS references",
    "too many forward references",
    "bad interface mapping",
    "unbalanced stack at END",
    "unsupported Vcode version",
    "The SYS mechanism is not supported by VKCGEE",
    "unresolved CALX (external reference)",
    "unresolved ICALX (external interface)",
    "string too long",
    "cannot create temporary file",
    "cannot create data file",
    "cannot reopen temporary file",
    "cannot reopen data segment file",
    "cannot open LIBDIR file",
    "too many libraries",
    "library path too long",
    "no such extension library",
    "file read error",
    "corrupt library file",
    "too many library names",
    "too many interface procedures",
    "unresolved interface procedure",
    "interface ID out of range",
    "magic match failed",
    "invalid opcode",
    "unexpected end of input",
    "file write error",
    "out of memory",
    "internal error",
};
static_assert(std::size(kTexts) == static_cast<size_t>(Message::Internal) + 1);

// By pass (1 or 2), and with "internal error: " in front.
constexpr const char* kPrefixes[2][2] = {{"VKCGEXE(1): ", "VKCGEXE(2): "},
                                         {"internal error: VKCGEXE(1): ", "internal error: VKCGEXE(2): "}};

}  // namespace

const char* text(Message m) { return kTexts[static_cast<size_t>(m)]; }

// Depends on MissingSignature being the last internal error in the enum; a value inserted after it
// gets no prefix.
bool internal(Message m) { return m <= Message::MissingSignature; }

void fail(Message m) { throw Failure{m, {}, false}; }
// Copies the detail into the Failure, because the caller's string may be gone once the exception
// is caught.
void fail(Message m, std::string_view detail) { throw Failure{m, std::string(detail), true}; }

void report(core::Diagnostics& diag, int pass, uint64_t position, const Failure& f) {
  diag.set_prefix(kPrefixes[internal(f.message)][pass == 2]);
  std::optional<std::string_view> detail;
  if (f.has_detail) detail = f.detail;
  diag.report_fatal({position}, text(f.message), detail);
}

}  // namespace vek::codegen
