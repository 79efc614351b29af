/*
 * Opens the makefile and joins its physical lines into logical ones. next() also advances the
 * shared line number and clears the current rule.
 */
#include "make/makefile.h"

#include <cstring>

#include "make/messages.h"

namespace vek::make {

namespace {
constexpr const char* kDefaultNames[] = {"VKmkfile", "makefile", "Makefile", "mkfile"};
}

Makefile::Makefile(State& s) : s_(s) {
  if (const char* name = s.options.makefile) {
    if (in_.open(name, buffer_, sizeof buffer_, io::kRead) < 0) fail(s.line, Message::NoSuchFile, {name});
    return;
  }
  for (const char* name : kDefaultNames)
    if (in_.open(name, buffer_, sizeof buffer_, io::kRead) == 0) return;
  fail(s.line, Message::NoMakefile);
}

bool Makefile::next(char* line) {
  size_t len = 0;
  for (;;) {
    long n = in_.reads(physical_, kLineSize);
    ++s_.line;
    // A last line without its line feed is not used.
    if (n == 0 || in_.eof()) return false;
    if (physical_[n - 1] == '\n') {
      --n;
      if (n > 0 && physical_[n - 1] == '\r') --n;
    }
    physical_[n] = '\0';
    // Tested before the comment is cut, so a line holding only a comment does not end the rule.
    if (n == 0) s_.current = 0;
    size_t piece = std::strcspn(physical_, "#");
    if (len + piece + 1 > kLineSize - 1) fail(s_.line, Message::LineTooLong);
    std::memcpy(line + len, physical_, piece);
    len += piece;
    line[len] = '\0';
    // The backslash is looked for after the cut: "a # b \" does not continue, while "a \# b" does.
    if (piece == 0 || physical_[piece - 1] != '\\') return true;
    line[--len] = '\0';
  }
}

}  // namespace vek::make
