#include "make/options.h"

#include "make/output.h"

namespace vek::make {

namespace {

enum class Sets { NoCd, NoExecution, Quiet, PassToComspec, Dump, Makefile };

struct Letter {
  char letter;
  Sets sets;
};

constexpr Letter kLetters[] = {
    {'c', Sets::NoCd},          {'n', Sets::NoExecution}, {'q', Sets::Quiet},
    {'S', Sets::PassToComspec}, {'d', Sets::Dump},        {'f', Sets::Makefile},
};

constexpr const char* kUsage[] = {
    "",
    "Usage: vkmake [-cnqS] [-d[mt][x[1-9]]] [-f makefile] [target]",
    "",
    "-c      do not use builtin 'cd' command",
    "-n      do not execute receipes",
    "-q      do not echo commands",
    "-d[mtx] dump: -dm = macros, -dt = targets -dx = trace",
    "        -dx[1-9] = set trace level",
    "-f file read rules from 'file'",
    "-S      pass unknown commands to $COMSPEC (DOS only)",
    "target  rebuild 'target' (default: first in file)",
    "",
};

const Letter* find(char c) {
  for (const Letter& l : kLetters)
    if (l.letter == c) return &l;
  return nullptr;
}

// The letter after d: one of m, t, x belongs to it; otherwise d asks for
// everything and the next letter stands on its own. Returns the letters used.
int dump(const char* after, Options& o) {
  switch (*after) {
    case 'm': o.dump_macros = true; return 1;
    case 't': o.dump_targets = true; return 1;
    case 'x':
      if (o.trace == 0) o.trace = 1;
      return 1;
    default:
      o.dump_macros = o.dump_targets = true;
      o.trace = 1;
      return 0;
  }
}

}  // namespace

bool parse(std::span<const char* const> words, Options& o) {
  for (size_t i = 0; i < words.size(); ++i) {
    const char* w = words[i];
    if (o.goal) return false;
    if (w[0] != '-') {
      o.goal = w;
      continue;
    }
    bool word_taken = false;  // by the name of -f
    for (const char* p = w + 1; *p && !word_taken; ++p) {
      if (*p >= '1' && *p <= '9') {
        if (o.trace) o.trace = *p - '0';
        continue;
      }
      const Letter* l = find(*p);
      if (!l) return false;
      switch (l->sets) {
        case Sets::NoCd: o.no_builtin_cd = true; break;
        case Sets::NoExecution: o.no_execution = true; break;
        case Sets::Quiet: o.quiet = true; break;
        case Sets::PassToComspec: o.pass_to_comspec = true; break;
        case Sets::Dump: p += dump(p + 1, o); break;
        case Sets::Makefile:
          if (p[1]) {
            o.makefile = p + 1;
          } else if (i + 1 < words.size()) {
            o.makefile = words[++i];
          } else {
            return false;
          }
          word_taken = true;
          break;
      }
    }
  }
  return true;
}

void usage() {
  for (const char* line : kUsage) say("%S", {line});
}

}  // namespace vek::make
