// Messages of the assembler: one table of texts, written through the tools'
// diagnostics writer. A fatal message ends the run; any other abandons the
// statement in which it arose and counts as an error.
#pragma once

#include <cstdint>
#include <string_view>

#include "runtime/core/diagnostics.h"

namespace vek::asm86 {

enum class Msg : uint8_t {
  LineTooLong,
  UnexpectedEof,
  BadInputCharacter,
  TextOverflow,
  OutOfImarks,
  SymbolOverflow,
  OutOfNameSpace,
  BssOverflow,
  WriteFailed,
  ReadFailed,
  MissingQuote,
  EolExpected,
  BadStatement,
  BadLabel,
  MissingColon,
  OperandExpected,
  CommaExpected,
  BadOperands,
  ValueTooBig,
  InvalidIndirectBranch,
  ShortOutOfRange,
  BadOffset,
  DuplicateSymbol,
  UndefinedSymbol,
  SymbolExpected,
  InitializerExpected,
  NotRepeatable,
  CountExpected,
  BadRepeatCount,
  InvalidNumber,
  MissingLabel,
};

// Thrown to leave the statement after a non-fatal message; a fatal one
// throws core::Fatal, which ends the run.
struct Abandon {};

class Diagnostics {
 public:
  explicit Diagnostics(int fd) : out_("VS86: ", fd) { out_.terminating(); }

  // Writes "VS86: line: message[: detail]". A fatal message adds
  // "terminating." and throws core::Fatal; any other is counted. `at` names
  // another line than the current one (0: the current line).
  void report(Msg m, std::string_view detail = {}, int at = 0);
  // Reports and abandons the statement.
  [[noreturn]] void fail(Msg m, std::string_view detail = {});
  // Reports a fatal message.
  [[noreturn]] void fatal(Msg m, std::string_view detail = {});

  int errors() const { return out_.errors(); }
  core::Diagnostics& writer() { return out_; }

  int line = 1;

 private:
  core::Diagnostics out_;
};

}  // namespace vek::asm86
