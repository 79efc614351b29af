#include "prettyprint/output.h"

#include "prettyprint/conversion.h"

namespace vek::prettyprint {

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

void Output::escape(char c) { put(c == '<' ? "&lt;" : c == '>' ? "&gt;" : "&amp;"); }

}  // namespace vek::prettyprint
