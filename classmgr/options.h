// The command line of vkcm.
#pragma once

#include <cstdint>
#include <span>
#include <string>

namespace vek::classmgr {

enum class Mode : uint8_t { None, Make, List, Index, Split, Extract, Install, Uninstall };

// Longest class or base name kept from the command line.
inline constexpr size_t kMaxName = 255;

struct Options {
  Mode mode = Mode::None;
  std::string name;  // the class of -x, -i, -u or the base of -n
  std::string output;
  bool has_output = false;
  std::string base;
  bool has_base = false;
  std::string input;  // empty: standard input
  bool quiet = false, force = false;
};

enum class Parsed : uint8_t { Run, Usage, Help };

// Reads the words after the program name.
Parsed parse(std::span<char* const> words, Options& options);

// The usage text (for standard error) and the help text (for standard
// output); false when the help could not be written.
void write_usage(int fd);
bool write_help(int fd);

}  // namespace vek::classmgr
