/*
 * Fills Options from the command line: the shared scanner matches letters against a table, and a
 * callback turns each match into a field.
 */
#include "dumper/options.h"

#include "runtime/core/diagnostics.h"
#include "runtime/core/options.h"

namespace vek::dumper {

namespace {

// These ids link the rows of kLetters to the switch in parse, so a new letter needs an entry in
// all three.
enum Sets : int { kSummary, kHeader, kUnassemble, kHex, kOneLine };

constexpr core::Letter kLetters[] = {
    {'i', core::Takes::Nothing, 0, kSummary},    {'m', core::Takes::Nothing, 0, kHeader},
    {'u', core::Takes::Nothing, 0, kUnassemble}, {'x', core::Takes::Nothing, 0, kHex},
    {'1', core::Takes::Nothing, 0, kOneLine},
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

}  // namespace

bool parse(std::span<const char* const> args, Options& options) {
  size_t next = 0;
  auto scan = core::scan_options(
      args, kLetters,
      [&](const core::Option& o) {
        switch (o.letter.id) {
          // The three mode letters set one field, so the last wins: -iu lists, -ui summarizes. The
          // x and 1 flags combine with any mode.
          case kSummary: options.mode = Mode::Summary; break;
          case kHeader: options.mode = Mode::Header; break;
          case kUnassemble: options.mode = Mode::Unassemble; break;
          case kHex: options.hex = true; break;
          case kOneLine: options.one_line = true; break;
        }
        return 0;
      },
      next);
  // A view into args, which must outlive options.
  options.files = args.subspan(next);
  return scan == core::Scan::Ok;
}

void usage() { core::write_lines(2, kUsage); }

}  // namespace vek::dumper
