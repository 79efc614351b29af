#include "asm86/diagnostics.h"

#include <cstdio>
#include <cstring>

#include "runtime/core/core.h"

namespace vek::asm86 {

namespace {

struct Message {
  const char* text;
  bool fatal;
};

// In the order of Msg.
constexpr Message kMessages[] = {
    {"line too long", true},
    {"unexpected EOF", true},
    {"bad input character", true},
    {"text segment overflow", true},
    {"ouf of free imarks", true},
    {"symbol table overflow", true},
    {"out of name space", true},
    {"BSS overflow", true},
    {"failed to write text segment", true},
    {"failed to read source", true},
    {"missing `''", false},
    {"end of line expected", false},
    {"bad statement", false},
    {"bad label", false},
    {"missing ':'", false},
    {"operand expected", false},
    {"',' expected", false},
    {"bad operand(s)", false},
    {"value too big", false},
    {"invalid indirect branch", false},
    {"short branch out of range", false},
    {"bad offset", false},
    {"duplicate symbol", false},
    {"undefined symbol", false},
    {"symbol expected", false},
    {"initializer expected", false},
    {"non-BSS object is not repeatable", false},
    {"`* COUNT' expected", false},
    {"bad repeat count", false},
    {"invalid number", false},
    {"missing label", false},
};
static_assert(std::size(kMessages) == static_cast<size_t>(Msg::MissingLabel) + 1);

}  // namespace

void Diagnostics::report(Msg m, std::string_view detail, int at) {
  const Message& msg = kMessages[static_cast<size_t>(m)];
  // A detail is a token or a name, so it is shorter than a line.
  char buf[400];
  int n = std::snprintf(buf, sizeof buf, "VS86: %d: %s", at ? at : line, msg.text);
  if (!detail.empty())
    n += std::snprintf(buf + n, sizeof buf - n, ": %.*s", static_cast<int>(detail.size()), detail.data());
  n += std::snprintf(buf + n, sizeof buf - n, "\n%s", msg.fatal ? "terminating.\n" : "");
  core::write(fd_, buf, static_cast<size_t>(n));
  if (msg.fatal) throw Fatal{};
  ++errors;
}

void Diagnostics::fatal(Msg m, std::string_view detail) {
  report(m, detail);
  throw Fatal{};  // only fatal messages come here
}

void Diagnostics::fail(Msg m, std::string_view detail) {
  report(m, detail);
  throw Abandon{};
}

}  // namespace vek::asm86
