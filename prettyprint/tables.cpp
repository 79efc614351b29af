/*
 * Holds the vocabulary as constant tables and searches the name tables from front to back. Names
 * are compared exactly, so callers must pass them in lower case. The lookups differ in how they
 * report an unknown name, because 0 is a real value for some tables and not for others.
 */
#include "prettyprint/tables.h"

namespace vek::prettyprint {

// The flags are sums of layout_flag values: ";" has 0x4020, kEndContinue and kEndLine, and ":="
// has 0x3, a blank on both sides. The order matters for matching, as in ".", ".<", ".<=", and the
// entry of length 0 must stay last. The word mod is listed here but belongs to the keyword class.
const Operator kOperators[] = {
    {"+", 1, kOperator, 0},     {"*", 1, kOperator, 0},     {";", 1, kOperator, 0x4020},
    {",", 1, kOperator, 0x2},   {"(", 1, kOperator, 0},     {")", 1, kOperator, 0x200},
    {"[", 1, kOperator, 0},     {"]", 1, kOperator, 0},     {"=", 1, kOperator, 0x3},
    {"&", 1, kOperator, 0},     {"|", 1, kOperator, 0},     {"^", 1, kOperator, 0},
    {"@", 1, kOperator, 0},     {"~", 1, kOperator, 0},     {":", 1, kOperator, 0x2},
    {"::", 2, kOperator, 0},    {":=", 2, kOperator, 0x3},  {"\\", 1, kOperator, 0},
    {"\\/", 2, kOperator, 0x3}, {"\\=", 2, kOperator, 0x3}, {"<", 1, kOperator, 0},
    {"<<", 2, kOperator, 0},    {"<=", 2, kOperator, 0x3},  {">", 1, kOperator, 0x3},
    {">>", 2, kOperator, 0},    {">=", 2, kOperator, 0x3},  {"-", 1, kOperator, 0},
    {"->", 2, kOperator, 0x2},  {"/", 1, kOperator, 0},     {"/\\", 2, kOperator, 0x3},
    {".", 1, kOperator, 0},     {"./", 2, kOperator, 0},    {".*", 2, kOperator, 0},
    {".<", 2, kOperator, 0x3},  {".<=", 3, kOperator, 0x3}, {".>", 2, kOperator, 0x3},
    {".>=", 3, kOperator, 0x3}, {"#", 1, kOperator, 0x10},  {"mod", 3, kKeyword, 0x3},
    {"", 0, kOperator, 0},
};

namespace {

struct Keyword {
  std::string_view name;
  uint16_t flags;
};

// For example, "var" has 0x2813: it begins a line, has a blank before and a tab after, and raises
// the continuation level until a ";" lowers it. "end" has 0x38: it lowers the block level and
// stands on a line of its own.
constexpr Keyword kKeywords[] = {
    {"call", 0x3},     {"class", 0x43},  {"const", 0x2813},  {"decl", 0x2813}, {"do", 0x127},
    {"else", 0x13},    {"end", 0x38},    {"for", 0x3},       {"halt", 0x3},    {"iclass", 0x43},
    {"idecl", 0x2813}, {"ie", 0x3},      {"if", 0x3},        {"leave", 0x3},   {"loop", 0x3},
    {"mod", 0x3},      {"module", 0x43}, {"object", 0x2813}, {"packed", 0x1},  {"public", 0xC3},
    {"return", 0x3},   {"send", 0x3},    {"struct", 0x2813}, {"var", 0x2813},  {"while", 0x3},
};

struct Name {
  std::string_view name;
  int value;
};

// A class answers to its target name and to its long form.
constexpr Name kTargets[] = {
    {"op", kOperator}, {"operator", kOperator}, {"kw", kKeyword},  {"keyword", kKeyword},
    {"sym", kSymbol},  {"symbol", kSymbol},     {"num", kNumber},  {"number", kNumber},
    {"str", kString},  {"string", kString},     {"com", kComment}, {"comment", kComment},
};

constexpr Name kConversions[] = {
    {"lc", kLower},    {"lowercase", kLower}, {"uc", kUpper},  {"uppercase", kUpper},
    {"cap", kCapital}, {"capital", kCapital}, {"none", kNone}, {"pass", kNone},
};

constexpr Name kOptions[] = {
    {"html", static_cast<int>(Option::Html)},
    {"adjust", static_cast<int>(Option::Adjust)},
};

// A miss is -1 because 0 is a valid value: kNone and Option::Html are both 0.
template <size_t N>
int lookup(const Name (&table)[N], std::string_view name) {
  for (const Name& n : table)
    if (n.name == name) return n.value;
  return -1;
}

}  // namespace

int keyword_flags(std::string_view lower) {
  for (const Keyword& k : kKeywords)
    if (k.name == lower) return k.flags;
  return -1;
}

int find_target(std::string_view lower) {
  // Classes start at 1, so a miss can become 0 here.
  int c = lookup(kTargets, lower);
  return c < 0 ? 0 : c;
}

int find_conversion(std::string_view lower) { return lookup(kConversions, lower); }

bool find_option(std::string_view lower, Option& option) {
  int o = lookup(kOptions, lower);
  if (o < 0) return false;
  option = static_cast<Option>(o);
  return true;
}

}  // namespace vek::prettyprint
