#include "dumper/options.h"

#include "runtime/core/core.h"
#include "runtime/classlib/viostream.h"

namespace vek::dumper {

namespace {

enum class Sets { Mode, Hex, OneLine };

struct Letter {
  char letter;
  Sets sets;
  Mode mode;  // for Sets::Mode
};

constexpr Letter kLetters[] = {
    {'i', Sets::Mode, Mode::Summary},    {'m', Sets::Mode, Mode::Header},
    {'u', Sets::Mode, Mode::Unassemble}, {'x', Sets::Hex, Mode::Summary},
    {'1', Sets::OneLine, Mode::Summary},
};

constexpr const char* kUsage[] = {
    "",
    "Usage: vkdump [-imux1] [file ...]",
    "",
    "-i - summarize Vcode sizes (VKINFO mode)",
    "-m - print the #!header of the module",
    "-u - unassemble (UX mode)",
    "-x - use hex numbers (default = decimal)",
    "-1 - (with -i) print one-line summaries",
    "     (with -m) print only the interpreter path",
    "",
};

bool apply(char c, Options& options) {
  for (const Letter& l : kLetters) {
    if (l.letter != c) continue;
    switch (l.sets) {
      case Sets::Mode: options.mode = l.mode; break;
      case Sets::Hex: options.hex = true; break;
      case Sets::OneLine: options.one_line = true; break;
    }
    return true;
  }
  return false;
}

}  // namespace

bool parse(std::span<const char* const> args, Options& options) {
  size_t i = 0;
  for (; i < args.size() && args[i][0] == '-'; ++i)
    for (const char* p = args[i] + 1; *p; ++p)
      if (!apply(*p, options)) return false;
  options.files = args.subspan(i);
  return true;
}

void usage() {
  char buffer[512];
  io::Stream err;
  err.attach(2, buffer, sizeof buffer, io::kWrite);
  for (const char* line : kUsage) err.writef("%S%S", {line, core::kNewline});
  err.flush();
}

}  // namespace vek::dumper
