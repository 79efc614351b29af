// The printer's one error routine. Every error ends the run: the output
// written so far is flushed, "VKPRINT: line: message" goes to standard
// error, and Stopped unwinds to main, which exits with 1.
#pragma once

#include <cstdint>

#include "runtime/classlib/viostream.h"
#include "runtime/classlib/vstring.h"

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

struct Stopped {};

class Report {
 public:
  explicit Report(io::Stream& out) : out_(out) {}

  // The line counter the messages show: the input's, or while a ruleset
  // is read, the rule line within it.
  int line() const { return line_; }
  void set_line(int line) { line_ = line; }
  void next_line() { ++line_; }

  [[noreturn]] void fail(Message what, str::Arg arg = 0);

 private:
  io::Stream& out_;
  int line_ = 1;
};

}  // namespace vek::prettyprint
