/*
 * Turns the arguments into a single Mode: the table ties each letter to a Mode stored as its id,
 * and parse() casts that id back while the scan hands it the options.
 */
#include "checksum/options.h"

#include "runtime/core/diagnostics.h"
#include "runtime/core/options.h"

namespace vek::checksum {

namespace {

constexpr core::Letter mode_letter(char letter, Mode mode) {
  return {letter, core::Takes::Nothing, 0, static_cast<int>(mode)};
}

constexpr core::Letter kLetters[] = {
    mode_letter('c', Mode::Check),
    mode_letter('d', Mode::Digest),
    mode_letter('m', Mode::Make),
    mode_letter('u', Mode::Update),
};

constexpr const char* kUsage[] = {
    "Usage: vksum [-cdmu]",
    "-c - check checksums for files listed in sysin",
    "-d - create digest for data in sysin",
    "-m - make checksums for files listed in sysin",
    "-u - update checksums of files listed in sysin",
};

}  // namespace

std::optional<Mode> parse(std::span<const char* const> args) {
  // Stays Check when no letter is met.
  Mode mode = Mode::Check;
  size_t next = 0;
  auto scan = core::scan_options(
      args, kLetters,
      [&](const core::Option& o) {
        // Each letter overwrites the one before, so "-m -d" ends as Digest.
        mode = static_cast<Mode>(o.letter.id);
        return 0;
      },
      next);
  if (scan != core::Scan::Ok) return std::nullopt;
  return mode;
}

void usage() { core::write_lines(2, kUsage); }

}  // namespace vek::checksum
