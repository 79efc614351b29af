// The printer's one error routine. Every error ends the run: the output
// written so far is flushed, "VKPRINT: line: message" goes to standard
// error, and the run ends with status 1.
#pragma once

#include <cstdint>
#include <string_view>

#include "runtime/classlib/viostream.h"
#include "runtime/classlib/vstring.h"
#include "runtime/core/diagnostics.h"

namespace vek::prettyprint {

enum class Message : uint8_t {
  TokenTooLong,
  MissingQuote,
  UnexpectedEof,
  BadCharacter,
  BadTarget,
  RuleTooLong,
  BadRule,
  BadConversion,
  OutOfStringMemory,
  UnknownOption,
  CannotOpenRuleFile,
  NoRuleFile,
  NoSuchRuleset,
  BadGroup,
  SyntaxError,
  CannotOpenFile,
  WriteError,
};

class Report {
 public:
  explicit Report(core::Diagnostics& diag) : diag_(diag) {}

  // The output whose text goes out ahead of a message; null for none.
  void attach(io::Stream* out) { out_ = out; }

  // The line counter the messages show: the input's, or while a ruleset
  // is read, the rule line within it.
  int line() const { return line_; }
  void set_line(int line) { line_ = line; }
  void next_line() { ++line_; }

  [[noreturn]] void fail(Message what, str::Arg arg = 0);
  // A failure that is none of the printer's own messages ("out of
  // memory"), at the line reached.
  void report(std::string_view text);

 private:
  // The counter is a word and is shown signed, as it wraps.
  int16_t place() const { return static_cast<int16_t>(line_); }

  core::Diagnostics& diag_;
  io::Stream* out_ = nullptr;
  int line_ = 1;
};

}  // namespace vek::prettyprint
