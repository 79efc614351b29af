/*
 * Holds the message texts and turns an error into a thrown Failure with its line number, which
 * report() passes to the diagnostics as fatal.
 */
#include "make/messages.h"

#include <iterator>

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
    "file write error",
    "internal error",
};
// Stops the build when a text is missing or left over, provided Internal stays the last message.
// It checks only the count, so the order must be kept by hand.
static_assert(std::size(kTexts) == static_cast<size_t>(Message::Internal) + 1);
}  // namespace

const char* text(Message m) { return kTexts[static_cast<size_t>(m)]; }

// Does not return: callers go on to use an offset or handle right after their check, relying on
// the throw.
void fail(int line, Message m, std::initializer_list<str::Arg> args) {
  char message[512];
  str::nformat(message, sizeof message, text(m), args);
  throw Failure{line, message};
}

void report(const Failure& f, core::Diagnostics& diag) { diag.report_fatal({place(f.line)}, f.message); }

}  // namespace vek::make
