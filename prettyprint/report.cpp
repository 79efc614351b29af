#include "prettyprint/report.h"

#include <iterator>

namespace vek::prettyprint {

namespace {

// Indexed by Message.
constexpr const char* kTexts[] = {
    "token too long",
    "missing '''",
    "unexpected EOF",
    "bad input character: 0x%2:0X",
    "bad target: %S",
    "rule too long",
    "bad rule: %S",
    "bad conversion type: %S",
    "out of string memory",
    "%S: unknown option",
    "%S: cannot open rule file",
    "no rule file found (tried . $HOME $VEKDIR)",
    "%S: no such ruleset",
    "%C: bad group in ruleset",
    "%S: syntax error in ruleset",
    "%S: cannot open file",
    "file write error",
};
// Catches a message added without its text, but not two texts in the wrong order.
static_assert(std::size(kTexts) == static_cast<size_t>(Message::WriteError) + 1);

}  // namespace

void Report::fail(Message what, str::Arg arg) {
  // The text printed up to the fault stays in front of the message.
  if (out_) out_->flush();
  diag_.fatal({place()}, str::format(kTexts[static_cast<size_t>(what)], {arg}));
}

void Report::report(std::string_view text) { diag_.report_fatal({place()}, text); }

}  // namespace vek::prettyprint
