// The command line: arguments that begin with "-" hold mode letters, the
// last letter wins, and the first other argument ends the options.
#pragma once

#include <optional>
#include <span>

namespace vek::checksum {

enum class Mode { Check, Digest, Make, Update };

// The mode the arguments ask for (check when none does); nothing on a
// letter that names no mode.
std::optional<Mode> parse(std::span<const char* const> args);

// Writes the usage text on standard error.
void usage();

}  // namespace vek::checksum
