// The messages of vkmake and the one routine that writes them.
#pragma once

#include <cstdint>
#include <initializer_list>
#include <string>

#include "runtime/classlib/vstring.h"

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
};

// The format text of a message ("undefined macro: %S").
const char* text(Message m);

// A fatal error on its way to main: the complete line for standard error.
struct Failure {
  std::string line;
};

// "VKMAKE: <line>: <message>" with CR LF; the message is cut to 511 bytes.
std::string error_line(int line, Message m, std::initializer_list<str::Arg> args = {});

// Ends the run with that message.
[[noreturn]] void fail(int line, Message m, std::initializer_list<str::Arg> args = {});

// Writes the line on standard error.
void report(const Failure& f);

}  // namespace vek::make
