// The rc file of the environment and the colour-set files: both are lines
// "key = value" for the keys of the settings table.
#pragma once

#include <string>

#include "setup/paths.h"
#include "setup/settings.h"

namespace vek::setup {

enum class FileKind : uint8_t { Config, ColorSet };

// Outcome of reading a file of settings.
struct ReadResult {
  enum Status : uint8_t { Ok, CannotOpen, BadLine } status;
  int line;  // BadLine: the number of the offending line, from 1
};

// Reads setting lines into s until the end or the first bad line; the
// settings read before a bad line stay changed.
ReadResult read_settings(const char* path, Settings& s);

// Writes the rc file (all keys) or a colour set (the screen, colour and
// frame keys) whole or not at all; false when it cannot be written.
bool write_settings(const std::string& path, const Settings& s, FileKind kind);

// Whether a file of that name can be read.
bool file_exists(const std::string& path);

// Whether the key belongs in a colour set.
bool in_color_set(Key k);

// Where the rc file is read from, and the two places it is saved to.
std::string rc_file_to_read(const Environment& env);
std::string default_rc_file(const Environment& env);
inline constexpr const char* kLocalRcFile = "vedo.rc";

}  // namespace vek::setup
