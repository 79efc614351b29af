/*
 * Turns rule text from options and rulesets into per-class decorations, two option switches and
 * two lists of lines. The setters split off and look up the target, then store the value; any
 * error ends the run through the report. Prefix, suffix, prologue and epilogue text share one
 * fixed pool, so each takes room from the others.
 */
#include "prettyprint/rules.h"

#include <cstring>

#include "runtime/classlib/vctype.h"

namespace vek::prettyprint {

namespace {

// The lower-case form of a name that is compared in lower case; a name
// longer than any rule cannot match and stays cut.
struct Lowered {
  explicit Lowered(std::string_view s) : length(s.size() < sizeof text ? s.size() : sizeof text) {
    for (size_t i = 0; i < length; ++i)
      text[i] = static_cast<char>(ctype::lcase(static_cast<unsigned char>(s[i])));
  }
  std::string_view view() const { return {text, length}; }
  char text[kRuleLength];
  size_t length;
};

}  // namespace

Rules::Rules(Report& report) : report_(report) { pool_.init(memory_, sizeof memory_); }

// Only the first colon splits, so "str:A:b" gives the target "str" and the text "A:b". The
// returned class is 1 or more, which lets callers index classes_ with cls - 1.
Class Rules::target(const char* rule, std::string_view& after) {
  const std::string_view whole(rule);
  if (whole.size() > kRuleLength) report_.fail(Message::RuleTooLong);
  const size_t colon = whole.find(':');
  if (colon == std::string_view::npos) report_.fail(Message::BadRule, whole);
  const std::string_view name = whole.substr(0, colon);
  const int cls = find_target(Lowered(name).view());
  if (!cls) report_.fail(Message::BadTarget, name);
  after = whole.substr(colon + 1);
  return static_cast<Class>(cls);
}

void Rules::conversion(const char* rule) {
  std::string_view how;
  const Class cls = target(rule, how);
  const int c = find_conversion(Lowered(how).view());
  if (c < 0) report_.fail(Message::BadConversion, how);
  classes_[cls - 1].conversion = static_cast<Conversion>(c);
}

void Rules::prefix(const char* rule) {
  std::string_view text;
  const Class cls = target(rule, text);
  keep(classes_[cls - 1].prefix, text);
}

void Rules::suffix(const char* rule) {
  std::string_view text;
  const Class cls = target(rule, text);
  keep(classes_[cls - 1].suffix, text);
}

void Rules::keep(const char*& slot, std::string_view text) {
  // An empty slot points to a literal outside the pool, so only a non-empty text may be freed.
  // Freeing before the allocation lets the new text reuse the room.
  if (*slot) pool_.free(slot);
  slot = "";
  if (text.empty()) return;
  auto* copy = static_cast<char*>(pool_.alloc(static_cast<uint16_t>(text.size() + 1)));
  if (!copy) report_.fail(Message::OutOfStringMemory);
  std::memcpy(copy, text.data(), text.size());
  copy[text.size()] = '\0';
  slot = copy;
}

void Rules::option(const char* setting) {
  const bool on = *setting != '!';
  const std::string_view name(on ? setting : setting + 1);
  Option o;
  if (name.size() > kRuleLength || !find_option(Lowered(name).view(), o))
    report_.fail(Message::UnknownOption, name);
  (o == Option::Html ? html_ : adjust_) = on;
}

void Rules::prologue_line(const char* line) { append(prologue_, line); }
void Rules::epilogue_line(const char* line) { append(epilogue_, line); }

void Rules::append(Lines& lines, const char* line) {
  const size_t n = std::strlen(line);
  // Counts the link, the text, its LF and a NUL: 120 characters need 2 + 120 + 2 = 124 bytes. The
  // size is compared before the cast to 16 bits, where a very long line would wrap to a small
  // number.
  const size_t bytes = sizeof(Line) + n + 2;
  Line* l = bytes < kStringMemory ? pool_.alloc_as<Line>(static_cast<uint16_t>(bytes)) : nullptr;
  if (!l) report_.fail(Message::OutOfStringMemory);
  l->next = 0;
  char* t = text(l);
  std::memcpy(t, line, n);
  t[n] = '\n';
  t[n + 1] = '\0';
  const uint16_t at = pool_.offset(l);
  // Offset 0 stands for "no line", both in an empty list and in the last link. Appending at the
  // tail keeps the lines in the order given.
  if (lines.last)
    static_cast<Line*>(pool_.at(lines.last))->next = at;
  else
    lines.first = at;
  lines.last = at;
}

void Rules::write_lines(io::Stream& out, const Lines& lines) const {
  for (uint16_t at = lines.first; at;) {
    auto* l = static_cast<Line*>(pool_.at(at));
    out.writes(text(l));
    at = l->next;
  }
}

Setter setter(char letter) {
  struct Letter {
    char letter;
    Setter set;
  };
  // Case matters here, unlike in targets and option names: p is a prefix, P a prologue line.
  static constexpr Letter kLetters[] = {
      {'c', &Rules::conversion}, {'o', &Rules::option},        {'p', &Rules::prefix},
      {'s', &Rules::suffix},     {'P', &Rules::prologue_line}, {'E', &Rules::epilogue_line},
  };
  for (const Letter& l : kLetters)
    if (l.letter == letter) return l.set;
  return nullptr;
}

}  // namespace vek::prettyprint
