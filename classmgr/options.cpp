#include "classmgr/options.h"

#include <string_view>

#include "runtime/core/core.h"
#include "runtime/classlib/viostream.h"

namespace vek::classmgr {

namespace {

enum class Sets : uint8_t { Mode, Base, Output, Force, Quiet, Help };

struct Letter {
  char letter;
  bool takes_argument;
  Sets sets;
  Mode mode;  // for Sets::Mode
};

constexpr Letter kLetters[] = {
    {'m', false, Sets::Mode, Mode::Make},     {'l', false, Sets::Mode, Mode::List},
    {'n', true, Sets::Mode, Mode::Index},     {'s', false, Sets::Mode, Mode::Split},
    {'x', true, Sets::Mode, Mode::Extract},   {'i', true, Sets::Mode, Mode::Install},
    {'u', true, Sets::Mode, Mode::Uninstall}, {'b', true, Sets::Base, Mode::None},
    {'o', true, Sets::Output, Mode::None},    {'f', false, Sets::Force, Mode::None},
    {'q', false, Sets::Quiet, Mode::None},    {'?', false, Sets::Help, Mode::None},
    {'h', false, Sets::Help, Mode::None},
};

constexpr const char* kUsage[] = {
    "Usage:\tvkcm -m [-o file] [file]",     "\tvkcm -l [-o file] [file]",
    "\tvkcm -n baseclass [-o file] [file]", "\tvkcm {-x class | -s} [-qf] [file]",
    "\tvkcm {-i |-u} class [-q] [-b dir]",  "\tvkcm [-?h]",
};

constexpr const char* kHelp[] = {
    "-m      make class directory",
    "-l      list class directory",
    "-n base create class index entry for 'base'",
    "-s      extract all directories (split)",
    "-x clss extract directory of class 'clss'",
    "-i clss install class",
    "-u clss uninstall class",
    "-b dir  define VEK base directory for -i and -u",
    "-o file store output in 'file'",
    "-f      overwrite existing directories",
    "-q      quiet mode (don't report errors)",
};

const Letter* find(char c) {
  for (const Letter& l : kLetters)
    if (l.letter == c) return &l;
  return nullptr;
}

void apply(const Letter& l, std::string_view argument, Options& o) {
  switch (l.sets) {
    case Sets::Mode:
      o.mode = l.mode;
      if (l.takes_argument) o.name = argument.substr(0, kMaxName);
      break;
    case Sets::Base:
      o.base = argument;
      o.has_base = true;
      break;
    case Sets::Output:
      o.output = argument;
      o.has_output = true;
      break;
    case Sets::Force: o.force = true; break;
    case Sets::Quiet: o.quiet = true; break;
    case Sets::Help: break;
  }
}

void write_lines(io::Stream& s, std::span<const char* const> lines) {
  for (const char* line : lines) {
    s.writes(line);
    s.write(core::kNewline);
  }
}

}  // namespace

Parsed parse(std::span<char* const> words, Options& o) {
  size_t w = 0;
  for (; w < words.size() && words[w][0] == '-'; ++w) {
    for (const char* p = words[w] + 1; *p; ++p) {
      const Letter* l = find(*p);
      if (!l) return Parsed::Usage;
      if (l->sets == Sets::Help) return Parsed::Help;
      if (!l->takes_argument) {
        apply(*l, {}, o);
        continue;
      }
      // The rest of the word, or else the next word.
      if (p[1]) {
        apply(*l, p + 1, o);
      } else if (w + 1 < words.size()) {
        apply(*l, words[++w], o);
      } else {
        return Parsed::Usage;
      }
      break;
    }
  }
  const size_t files = words.size() - w;
  const bool installs = o.mode == Mode::Install || o.mode == Mode::Uninstall;
  const bool extracts = o.mode == Mode::Split || o.mode == Mode::Extract;
  if (o.mode == Mode::None || files > 1 || (files && installs) || (o.has_output && extracts))
    return Parsed::Usage;
  if (files) o.input = words[w];
  return Parsed::Run;
}

void write_usage(int fd) {
  io::Stream s;
  s.attach(fd, 512, io::kWrite);
  write_lines(s, kUsage);
  s.flush();
}

bool write_help(int fd) {
  io::Stream s;
  s.attach(fd, 512, io::kWrite);
  s.write(core::kNewline);
  write_lines(s, kUsage);
  s.write(core::kNewline);
  write_lines(s, kHelp);
  s.write(core::kNewline);
  return s.flush() == 0;
}

}  // namespace vek::classmgr
