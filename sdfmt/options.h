// The settings of a run and the command line that sets them.
#pragma once

#include <cstdint>
#include <span>
#include <string>

namespace vek::sdfmt {

inline constexpr int kMaxStyles = 16;
// The first section number has two digits in page names; a line filled
// to the line length, CR LF added, is still one line to read back.
inline constexpr int kMaxFirst = 99;
inline constexpr int kMaxLineLength = 254;

struct Settings {
  bool html = true;                // -r turns it off
  int level = 0;                   // re-format level: 0 to 2 (-rr, -rrr)
  bool banner = false;             // -b
  bool toc = true;                 // -e turns it off
  bool frame = false;              // -f, -C, -x; -e turns it off
  bool indent = false;             // -i
  bool omit_first = false;         // -o
  bool short_anchors = false;      // -s
  bool title = false;              // -t
  int explode = 0;                 // -x 1, -xx 2
  bool standout = false;           // -S
  bool table_headings = false;     // -H
  uint16_t first = 1;              // -h N
  int16_t line_length = 64;        // -l len
  const char* keywords = nullptr;  // -k file
  const char* font = nullptr;      // -F attr
  // -C: background, text, links.
  const char* body[3] = {nullptr, nullptr, nullptr};
  // -T: headings, data, borders; table_colours tells whether -T was given.
  const char* table[3] = {"#C0C0C0", "#E0E0E0", "#000000"};
  bool table_colours = false;
  const char* styles[kMaxStyles] = {};
  int style_count = 0;
  // Every command-line word after the program name, for the banner.
  std::span<const char* const> words;
};

struct Parsed {
  enum Kind { Ok, Usage, TooManyStyles, BadNumber } kind = Ok;
  // BadNumber: the option letter and the word it refused.
  char letter = 0;
  const char* word = nullptr;
};

// Option letters follow a '-', several to a word; an option with arguments
// takes the command words that follow. The letters take effect in order,
// so that "-ex" keeps the frame and "-xe" does not. The first refused
// value ends the reading.
Parsed parse(std::span<const char* const> args, Settings& s);

// "-h needs a number from 0 to 99: abc", for a refused value.
std::string refusal(const Parsed& p);

// Writes the usage text on standard error.
void usage();

}  // namespace vek::sdfmt
