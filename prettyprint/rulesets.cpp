#include "prettyprint/rulesets.h"

#include <cstring>
#include <string>

#include "runtime/core/core.h"
#include "runtime/classlib/vctype.h"
#include "runtime/classlib/viostream.h"

namespace vek::prettyprint {

namespace {

// A rule file line holds at most this many characters besides its LF.
constexpr size_t kLineLength = kRuleLength - 1;

struct Line {
  char text[kLineLength + 2];
  bool too_long;  // the text is the start of a longer line
};

// Reads a line without its LF (CRs are dropped by the stream); false at
// the end of the file.
bool read_line(io::Stream& in, Line& line) {
  long n = in.reads(line.text, kLineLength + 1);
  if (n <= 0) return false;
  line.too_long = false;
  if (line.text[n - 1] == '\n') {
    line.text[n - 1] = '\0';
  } else if (n > static_cast<long>(kLineLength)) {
    // Keep the start; the rest of the line goes.
    line.text[kLineLength] = '\0';
    line.too_long = true;
    for (int c = in.readc(); c >= 0 && c != '\n'; c = in.readc()) {
    }
  }
  return true;
}

bool open_first(io::Stream& in, char* buffer, size_t size) {
  constexpr unsigned flags = io::kRead | io::kCrLfIn;
  if (in.open("vkprint.rules", buffer, size, flags) == 0) return true;
  struct Place {
    const char* variable;
    const char* file;
  };
  static constexpr Place kPlaces[] = {{"HOME", "/.vkprint.rules"}, {"VEKDIR", "/vkprint.rules"}};
  for (const Place& p : kPlaces) {
    const auto dir = core::getenv(p.variable);
    if (dir && !dir->empty() && in.open((*dir + p.file).c_str(), buffer, size, flags) == 0) return true;
  }
  return false;
}

}  // namespace

void load_ruleset(const char* name, const char* file, Rules& rules, Report& report) {
  char buffer[512];
  io::Stream in;
  if (file) {
    if (in.open(file, buffer, sizeof buffer, io::kRead | io::kCrLfIn) < 0)
      report.fail(Message::CannotOpenRuleFile, file);
  } else if (!open_first(in, buffer, sizeof buffer)) {
    report.fail(Message::NoRuleFile);
  }

  Line line;
  bool found = false;
  while (!found && read_line(in, line)) found = !line.too_long && std::strcmp(line.text, name) == 0;
  if (!found) report.fail(Message::NoSuchRuleset, name);

  // Messages about the rules count their lines from the name line on.
  const int input_line = report.line();
  report.set_line(0);
  while (read_line(in, line)) {
    report.next_line();
    str::Word group = 0;
    char value[kLineLength + 1];
    if (str::sscan(line.text, "%W-%C%W%S", {&group, value}) < 2) {
      if (ctype::space(static_cast<unsigned char>(line.text[0]))) report.fail(Message::SyntaxError, name);
      break;
    }
    if (line.too_long) report.fail(Message::RuleTooLong);
    const Setter set = setter(static_cast<char>(group));
    if (!set) report.fail(Message::BadGroup, group);
    (rules.*set)(value);
  }
  report.set_line(input_line);
}

}  // namespace vek::prettyprint
