/*
 * Turns the command line into an Options record. A table of letters drives the core scanner, whose
 * callback sets the fields and returns how many following letters it used up. Of the words left
 * after the scan the first becomes the goal, and a second one makes parse return false, just as a
 * failed scan does.
 */
#include "make/options.h"

#include "make/messages.h"
#include "make/state.h"
#include "runtime/core/diagnostics.h"
#include "runtime/core/options.h"

namespace vek::make {

namespace {

using core::Takes;

enum Sets : int { kNoCd, kNoExecution, kQuiet, kPassToComspec, kDump, kMakefile, kTraceLevel };

// The nine digits share one id, so the callback takes the level from the letter itself.
constexpr core::Letter kLetters[] = {
    {'c', Takes::Nothing, 0, kNoCd},       {'n', Takes::Nothing, 0, kNoExecution},
    {'q', Takes::Nothing, 0, kQuiet},      {'S', Takes::Nothing, 0, kPassToComspec},
    {'d', Takes::Nothing, 0, kDump},       {'f', Takes::Value, 0, kMakefile},
    {'1', Takes::Nothing, 0, kTraceLevel}, {'2', Takes::Nothing, 0, kTraceLevel},
    {'3', Takes::Nothing, 0, kTraceLevel}, {'4', Takes::Nothing, 0, kTraceLevel},
    {'5', Takes::Nothing, 0, kTraceLevel}, {'6', Takes::Nothing, 0, kTraceLevel},
    {'7', Takes::Nothing, 0, kTraceLevel}, {'8', Takes::Nothing, 0, kTraceLevel},
    {'9', Takes::Nothing, 0, kTraceLevel},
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

// The letter after d: one of m, t, x belongs to it; otherwise d asks for
// everything and the next letter stands on its own. Returns the letters used.
int dump(const char* after, Options& o) {
  // For -dx4 `after` points at "x4": x switches tracing on at level 1 and is used up, then the
  // scanner meets 4 as a letter of its own and raises the level to 4.
  switch (*after) {
    case 'm': o.dump_macros = true; return 1;
    case 't': o.dump_targets = true; return 1;
    case 'x':
      // Keeps a level set earlier: -dx4 -dx stays at 4.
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
  size_t next = 0;
  const auto scan = core::scan_options(
      words, kLetters,
      [&](const core::Option& opt) {
        switch (opt.letter.id) {
          case kNoCd: o.no_builtin_cd = true; break;
          case kNoExecution: o.no_execution = true; break;
          case kQuiet: o.quiet = true; break;
          case kPassToComspec: o.pass_to_comspec = true; break;
          case kDump: return dump(opt.rest, o);
          case kMakefile: o.makefile = opt.values[0]; break;
          // A digit sets the level once tracing is on.
          case kTraceLevel:
            // A digit without tracing is accepted but changes nothing, so -3 alone leaves the
            // level at 0.
            if (o.trace) o.trace = opt.letter.letter - '0';
            break;
        }
        return 0;
      },
      next);
  if (scan != core::Scan::Ok) return false;
  // The first other word is the goal, and the last word.
  if (next < words.size()) o.goal = words[next++];
  // With the words "a b", `next` is 1 after the goal and the size is 2, so the result is false.
  return next == words.size();
}

void usage(const State& s) {
  if (!core::write_lines(1, kUsage)) fail(s.line, Message::WriteError);
}

}  // namespace vek::make
