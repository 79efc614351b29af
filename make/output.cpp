#include "make/output.h"

#include <string>

#include "runtime/core/core.h"
#include "make/state.h"

namespace vek::make {

namespace {
void write_line(std::string& line) {
  line.append(core::kNewline);
  core::write(1, line.data(), line.size());
}
}  // namespace

void say(const char* fmt, std::initializer_list<str::Arg> args) {
  std::string line = str::format(fmt, args);
  write_line(line);
}

void trace(const State& s, int level, const char* fmt, std::initializer_list<str::Arg> args) {
  if (level > s.options.trace) return;
  std::string line(s.depth, '+');
  line += ' ';
  str::append_format(line, fmt, args);
  write_line(line);
}

}  // namespace vek::make
