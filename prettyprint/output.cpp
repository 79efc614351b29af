#include "prettyprint/output.h"

#include "runtime/classlib/vctype.h"

namespace vek::prettyprint {

namespace {

// Lower case, upper case, or capital (lower case with the first character
// in upper case); only the letters A to Z and a to z change.
void convert(Conversion how, char* text, size_t length) {
  if (how == kNone) return;
  for (size_t i = 0; i < length; ++i) {
    const int c = static_cast<unsigned char>(text[i]);
    const bool up = how == kUpper || (how == kCapital && i == 0);
    text[i] = static_cast<char>(up ? ctype::ucase(c) : ctype::lcase(c));
  }
}

}  // namespace

void Output::token(Token& t) {
  const ClassRule& rule = rules_.of(t.cls);
  convert(rule.conversion, t.text, t.length);
  put(std::string_view(rule.prefix));
  if (html_) {
    for (size_t i = 0; i < t.length; ++i) source(t.text[i]);
  } else {
    put(std::string_view(t.text, t.length));
  }
  put(std::string_view(rule.suffix));
}

// Called by source() only for '<', '>' and '&', so the last case is '&'.
void Output::escape(char c) { put(c == '<' ? "&lt;" : c == '>' ? "&gt;" : "&amp;"); }

}  // namespace vek::prettyprint
