/*
 * Turns the command words into Options and tells the caller whether to run, show help or show
 * usage. kLetters gives each letter an id; core::scan_options passes each option to the callback
 * in parse(), which stores it by that id. Rules on combinations wait until the scan is over, so
 * the order of the options does not matter to them.
 */
#include "classmgr/options.h"

#include <iterator>
#include <string_view>
#include <vector>

#include "runtime/core/diagnostics.h"
#include "runtime/core/options.h"

namespace vek::classmgr {

namespace {

using core::Takes;

// A mode letter's id is its mode; the others follow.
enum : int { kBase = 16, kOutput, kForce, kQuiet, kAskHelp };

// Mode values share the id space with the other letters, so they must stay below kBase (16); a
// higher one would be handled as a different option.
constexpr core::Letter mode_letter(char letter, Mode mode, Takes takes = Takes::Nothing) {
  return {letter, takes, 0, static_cast<int>(mode)};
}

constexpr core::Letter kLetters[] = {
    mode_letter('m', Mode::Make),
    mode_letter('l', Mode::List),
    mode_letter('n', Mode::Index, Takes::Value),
    mode_letter('s', Mode::Split),
    mode_letter('x', Mode::Extract, Takes::Value),
    mode_letter('i', Mode::Install, Takes::Value),
    mode_letter('u', Mode::Uninstall, Takes::Value),
    {'b', Takes::Value, 0, kBase},
    {'o', Takes::Value, 0, kOutput},
    {'f', Takes::Nothing, 0, kForce},
    {'q', Takes::Nothing, 0, kQuiet},
    {'?', Takes::Nothing, 0, kAskHelp},
    {'h', Takes::Nothing, 0, kAskHelp},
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

}  // namespace

// `o` is filled in as the scan goes, so it may be partly changed even when the result is Help or
// Usage. A later mode letter replaces an earlier one: "-l -m" makes a directory.
Parsed parse(std::span<char* const> words, Options& o) {
  bool help = false;
  size_t next = 0;
  const auto scan = core::scan_options(
      std::span<const char* const>(words.data(), words.size()), kLetters,
      [&](const core::Option& opt) {
        const std::string_view value = opt.values.empty() ? "" : opt.values[0];
        switch (opt.letter.id) {
          case kBase:
            o.base = value;
            // Kept apart from the text, so that an empty value can be told from no option at all.
            o.has_base = true;
            break;
          case kOutput:
            o.output = value;
            o.has_output = true;
            break;
          case kForce: o.force = true; break;
          case kQuiet: o.quiet = true; break;
          // Help ends the scan where it stands: nothing after it counts.
          case kAskHelp: help = true; return -1;
          default:
            o.mode = static_cast<Mode>(opt.letter.id);
            // Only a mode that takes a value sets the name, and a name longer than kMaxName is cut
            // here without an error.
            if (opt.letter.takes == Takes::Value) o.name = value.substr(0, kMaxName);
            break;
        }
        return 0;
      },
      next);
  // Comes before the check of the scan's result, because the callback stops the scan early for
  // help.
  if (help) return Parsed::Help;
  if (scan != core::Scan::Ok) return Parsed::Usage;
  const size_t files = words.size() - next;
  const bool installs = o.mode == Mode::Install || o.mode == Mode::Uninstall;
  const bool extracts = o.mode == Mode::Split || o.mode == Mode::Extract;
  // Install and uninstall take no file argument, and the two extracting modes take no -o, as each
  // class goes to a file of its own. "-l a b" fails with two files, "-s -o out" for its output.
  if (o.mode == Mode::None || files > 1 || (files && installs) || (o.has_output && extracts))
    return Parsed::Usage;
  if (files) o.input = words[next];
  return Parsed::Run;
}

void write_usage(int fd) { core::write_lines(fd, kUsage); }

bool write_help(int fd) {
  // The empty strings become blank lines around the usage and the option list. All the lines go
  // out in one call, so one result covers the whole text.
  std::vector<const char*> help{""};
  help.insert(help.end(), std::begin(kUsage), std::end(kUsage));
  help.push_back("");
  help.insert(help.end(), std::begin(kHelp), std::end(kHelp));
  help.push_back("");
  return core::write_lines(fd, help.data(), help.size());
}

}  // namespace vek::classmgr
