// The command lines of the tools: option letters after a '-', several to a
// word, looked up in the tool's own table; and the directory for temporary
// files.
#pragma once

#include <cstdint>
#include <functional>
#include <span>
#include <string>

namespace vek::core {

// What an option letter takes besides itself.
enum class Takes : uint8_t {
  Nothing,  // a flag: "-ab" is -a and -b
  Value,    // the rest of its word, or else the next word: "-ofile", "-o file"
  Words,    // the next `words` words; the letters after it in its word still count
};

struct Letter {
  char letter;
  Takes takes = Takes::Nothing;
  uint8_t words = 0;  // for Takes::Words
  int id = 0;         // the tool's meaning of the letter
};

// One letter as found on the command line.
struct Option {
  const Letter& letter;
  std::span<const char* const> values;  // one for Value, `words` for Words
  const char* rest;                     // the letters after it in its word
};

enum class Scan : uint8_t {
  Ok,       // every option word taken
  Unknown,  // a letter not in the table, or refused by the tool
  Missing,  // a letter whose value or words are not there
};

// Takes the option words at the front of `args` (those beginning with '-')
// in order. `apply` receives each letter and returns how many letters of
// its `rest` it took as its own (0, mostly), or −1 to refuse it. `next` is
// the index of the first word that is not an option.
Scan scan_options(std::span<const char* const> args, std::span<const Letter> table,
                  const std::function<int(const Option&)>& apply, size_t& next);

// The directory for temporary files: the value of a first argument -Tdir or
// -T dir (a one-character dir counts as absent), else $TMP unless it is
// empty (it would name the root), else ".".
std::string temp_directory(std::span<const char* const> args);

}  // namespace vek::core
