// Everything the printer writes to standard output: the source's own
// white space, the tokens with their class's decorations, and the blanks
// and line ends of the adjust-mode layout. A write error ends the run.
#pragma once

#include <string_view>

#include "prettyprint/report.h"
#include "prettyprint/rules.h"
#include "prettyprint/tokenizer.h"
#include "runtime/classlib/viostream.h"

namespace vek::prettyprint {

class Output {
 public:
  Output(io::Stream& out, const Rules& rules, Report& report)
      : out_(out), rules_(rules), report_(report), html_(rules.html()) {}

  // A character of the source text, escaped in html mode.
  void source(char c) {
    if (html_ && (c == '<' || c == '>' || c == '&'))
      escape(c);
    else
      put(c);
  }
  // The token converted by its class's rule, between its class's prefix
  // and suffix (which are written as they are).
  void token(Token& t);
  // A blank, tab or line end of the layout.
  void put(char c) {
    if (out_.writec(static_cast<unsigned char>(c)) < 0) report_.fail(Message::WriteError);
  }

 private:
  void escape(char c);
  void put(std::string_view s) {
    if (out_.write(s) < 0) report_.fail(Message::WriteError);
  }

  io::Stream& out_;
  const Rules& rules_;
  Report& report_;
  const bool html_;
};

}  // namespace vek::prettyprint
