#include "make/messages.h"

#include <iterator>

#include "runtime/core/core.h"

namespace vek::make {

namespace {
// Indexed by Message.
constexpr const char* kTexts[] = {
    "out of memory",
    "line too long",
    "missing name before '%C'",
    "missing target for action",
    "undefined macro: %S",
    "line buffer overflow",
    "missing ')'",
    "no such file: %S",
    "no makefile",
    "syntax error",
    "cyclic dependency: %S",
    "no targets",
    "don't know how to make '%S'",
    "unbalanced parentheses",
    "$SHELL is undefined",
    "cd: no such directory: %S",
    "missing name after '<' or '>'",
    "too many arguments: %S",
    "$COMSPEC is undefined",
    "program not found: %S",
    "file not found: %S",
    "cannot append to file: %S",
    "cannot create file: %S",
    "redirection failed",
    "redirection cleanup failed",
    "command returned failure: %S",
};
static_assert(std::size(kTexts) == static_cast<size_t>(Message::CommandFailed) + 1);
}  // namespace

const char* text(Message m) { return kTexts[static_cast<size_t>(m)]; }

std::string error_line(int line, Message m, std::initializer_list<str::Arg> args) {
  char message[512];
  str::nformat(message, sizeof message, text(m), args);
  std::string out = str::format("VKMAKE: %D: %S", {line, message});
  out.append(core::kNewline);
  return out;
}

void fail(int line, Message m, std::initializer_list<str::Arg> args) {
  throw Failure{error_line(line, m, args)};
}

void report(const Failure& f) { core::write(2, f.line.data(), f.line.size()); }

}  // namespace vek::make
