// Messages of the assembler: one table of texts, one routine that writes
// them. A fatal message ends the run; any other abandons the statement in
// which it arose and counts as an error.
#pragma once

#include <cstdint>
#include <string_view>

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

// Thrown to leave the statement after a non-fatal message, and to leave the
// run after a fatal one; both are caught inside the assembler.
struct Abandon {};
struct Fatal {};

class Diagnostics {
 public:
  explicit Diagnostics(int fd) : fd_(fd) {}

  // Writes "VS86: line: message[: detail]". A fatal message adds
  // "terminating." and throws Fatal; any other is counted. `at` names
  // another line than the current one (0: the current line).
  void report(Msg m, std::string_view detail = {}, int at = 0);
  // Reports and abandons the statement.
  [[noreturn]] void fail(Msg m, std::string_view detail = {});
  // Reports a fatal message.
  [[noreturn]] void fatal(Msg m, std::string_view detail = {});

  int line = 1;
  int errors = 0;

 private:
  int fd_;
};

}  // namespace vek::asm86
