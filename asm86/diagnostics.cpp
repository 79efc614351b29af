/*
 * Looks up the text and severity of a message and hands both to the core writer. report() returns
 * after a non-fatal message, so a caller can list several in a row, while fail() also leaves the
 * statement by throwing Abandon.
 */
#include "asm86/diagnostics.h"

#include <iterator>
#include <optional>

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
// Catches a missing or extra text, but not two texts in the wrong order. Msg has 31 values, 0 to
// 30; one added after MissingLabel must take its place in this check.
static_assert(std::size(kMessages) == static_cast<size_t>(Msg::MissingLabel) + 1);

}  // namespace

void Diagnostics::report(Msg m, std::string_view detail, int at) {
  const Message& msg = kMessages[static_cast<size_t>(m)];
  // A detail is a token or a name; an empty one is not shown.
  std::optional<std::string_view> shown;
  if (!detail.empty()) shown = detail;
  // The fatal call leaves by an exception, so the error count below is reached by non-fatal
  // messages alone.
  if (msg.fatal) out_.fatal({at ? at : line}, msg.text, shown);
  out_.error({at ? at : line}, msg.text, shown);
}

void Diagnostics::fatal(Msg m, std::string_view detail) {
  report(m, detail);
  // report() is not declared noreturn, so this throw keeps the promise made by fatal().
  throw core::Fatal{};  // only fatal messages come here
}

void Diagnostics::fail(Msg m, std::string_view detail) {
  report(m, detail);
  throw Abandon{};
}

}  // namespace vek::asm86
