// The decorations a run applies: per token class a conversion, a prefix
// and a suffix; the options html and adjust; the prologue and epilogue.
// Prefixes, suffixes and the prologue and epilogue lines live in a string
// memory of 2048 bytes ("out of string memory" when it is used up).
#pragma once

#include <cstdint>
#include <string_view>

#include "prettyprint/report.h"
#include "prettyprint/tables.h"
#include "runtime/classlib/viostream.h"
#include "runtime/classlib/vmem.h"

namespace vek::prettyprint {

// Longest rule, command line or rule file alike.
inline constexpr size_t kRuleLength = 128;
inline constexpr uint16_t kStringMemory = 2048;

struct ClassRule {
  Conversion conversion = kNone;
  const char* prefix = "";
  const char* suffix = "";
};

class Rules {
 public:
  explicit Rules(Report& report);
  Rules(const Rules&) = delete;
  Rules& operator=(const Rules&) = delete;

  // "target:conversion", "target:text".
  void conversion(const char* rule);
  void prefix(const char* rule);
  void suffix(const char* rule);
  // "name" sets the option, "!name" resets it.
  void option(const char* setting);
  void prologue_line(const char* line);
  void epilogue_line(const char* line);

  const ClassRule& of(Class cls) const { return classes_[cls - 1]; }
  bool html() const { return html_; }
  bool adjust() const { return adjust_; }

  // The prologue or epilogue, each line followed by LF, unescaped.
  void write_prologue(io::Stream& out) const { write_lines(out, prologue_); }
  void write_epilogue(io::Stream& out) const { write_lines(out, epilogue_); }

 private:
  // Lines of a prologue or epilogue, linked through the string memory.
  struct Lines {
    uint16_t first = 0, last = 0;
  };
  // The link to the next line; the line, its LF and a NUL follow it.
  struct Line {
    uint16_t next;
  };
  static char* text(Line* l) { return reinterpret_cast<char*>(l + 1); }

  // The class a rule names before its first colon; `after` is the text
  // that follows the colon.
  Class target(const char* rule, std::string_view& after);
  // Replaces *slot with a copy of text in the string memory.
  void keep(const char*& slot, std::string_view text);
  void append(Lines& lines, const char* line);
  void write_lines(io::Stream& out, const Lines& lines) const;

  Report& report_;
  ClassRule classes_[kClasses];
  bool html_ = false, adjust_ = false;
  Lines prologue_, epilogue_;
  uint16_t memory_[kStringMemory / 2];
  mem::Pool pool_;
};

using Setter = void (Rules::*)(const char*);
// What a rule letter sets, on the command line and in rule files alike:
// c conversion, o option, p prefix, s suffix, P prologue line, E epilogue
// line; null for any other letter.
Setter setter(char letter);

}  // namespace vek::prettyprint
