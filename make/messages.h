// The messages of vkmake and the one routine that writes them.
#pragma once

#include <cstdint>
#include <initializer_list>
#include <string>

#include "runtime/classlib/vstring.h"
#include "runtime/core/diagnostics.h"

namespace vek::make {

enum class Message : uint8_t {
  OutOfMemory,
  LineTooLong,
  MissingName,
  MissingTarget,
  UndefinedMacro,
  LineBufferOverflow,
  MissingParen,
  NoSuchFile,
  NoMakefile,
  SyntaxError,
  CyclicDependency,
  NoTargets,
  UnknownGoal,
  UnbalancedParentheses,
  ShellUndefined,
  NoSuchDirectory,
  MissingRedirectionName,
  TooManyArguments,
  ComspecUndefined,
  ProgramNotFound,
  InputNotFound,
  CannotAppend,
  CannotCreate,
  RedirectionFailed,
  CleanupFailed,
  CommandFailed,
  WriteError,
  Internal,
};

// The format text of a message ("undefined macro: %S").
const char* text(Message m);

// A fatal error on its way to the end of the run: its line and its
// message, formatted and cut to 511 bytes.
struct Failure {
  int line;
  std::string message;
};

// Ends the run with that message.
[[noreturn]] void fail(int line, Message m, std::initializer_list<str::Arg> args = {});

// "VKMAKE: <line>: <message>" through the tool's diagnostics.
void report(const Failure& f, core::Diagnostics& diag);
// The place of a message: the line number, written as a signed word.
inline int16_t place(int line) { return static_cast<int16_t>(line); }

}  // namespace vek::make
