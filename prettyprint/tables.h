// The printer's vocabulary: token classes and their rule targets, the
// operator and keyword tables with their layout flags, conversions and
// options. All of it is data, searched at run time.
#pragma once

#include <cstdint>
#include <string_view>

namespace vek::prettyprint {

// Token classes, numbered as the rule table is.
enum Class : uint8_t { kOperator = 1, kKeyword, kSymbol, kNumber, kString, kComment };
inline constexpr int kClasses = 6;

// Layout flags of a token in adjust mode.
namespace layout_flag {
inline constexpr uint16_t kBlankBefore = 0x0001;
inline constexpr uint16_t kBlankAfter = 0x0002;  // a tab with kTab
inline constexpr uint16_t kIndent = 0x0004;      // block level rises after
inline constexpr uint16_t kOutdent = 0x0008;     // block level falls before
inline constexpr uint16_t kNewLine = 0x0010;     // begins a line
inline constexpr uint16_t kEndLine = 0x0020;     // the line ends after it
inline constexpr uint16_t kEmptyLine = 0x0040;   // an empty line before it
inline constexpr uint16_t kNoBreak = 0x0080;     // the next token stays on the line
inline constexpr uint16_t kTopLevel = 0x0100;    // a declaration at the top level
inline constexpr uint16_t kBlankIdent = 0x0200;  // an identifier after it gets a blank
inline constexpr uint16_t kIdentifier = 0x0400;
inline constexpr uint16_t kTab = 0x0800;
inline constexpr uint16_t kIsComment = 0x1000;
inline constexpr uint16_t kContinue = 0x2000;     // continuation level rises after
inline constexpr uint16_t kEndContinue = 0x4000;  // continuation level falls before
}  // namespace layout_flag

inline constexpr uint16_t kIdentifierFlags = 0x0500;
inline constexpr uint16_t kLiteralFlags = 0;
inline constexpr uint16_t kCommentFlags = 0x1821;

struct Operator {
  const char* text;
  uint8_t length;  // 0 ends the table
  Class cls;
  uint16_t flags;
};
// In matching order: every longer operator follows its shorter prefix.
extern const Operator kOperators[];

// The flags of a keyword given in lower case, or -1 for another name.
int keyword_flags(std::string_view lower);

// The class a rule target names ("kw", "keyword", ...; lower case), or 0.
int find_target(std::string_view lower);

enum Conversion : uint8_t { kNone, kLower, kUpper, kCapital };
// The conversion a rule names ("lc", "uppercase", ...; lower case), or -1.
int find_conversion(std::string_view lower);

enum class Option : uint8_t { Html, Adjust };
// The option a name stands for (lower case); false for an unknown name.
bool find_option(std::string_view lower, Option& option);

}  // namespace vek::prettyprint
