/*
 * Reads the makefile line by line, expands each line and files it as an action, a macro definition
 * or a rule. Because expansion happens just before processing, a line sees only definitions
 * processed before it. A rule leaves its target in `current`, and the action lines that follow go
 * to that target until the next rule.
 */
#include "make/rules.h"

#include <cstring>
#include <string_view>

#include "make/macros.h"
#include "make/makefile.h"
#include "make/messages.h"
#include "make/model.h"
#include "make/words.h"

namespace vek::make {

namespace {

std::string_view trim_end(std::string_view t) {
  while (!t.empty() && blank(t.back())) t.remove_suffix(1);
  return t;
}

std::string_view trim_start(std::string_view t) {
  while (!t.empty() && blank(t.front())) t.remove_prefix(1);
  return t;
}

// The name before the `=` or `:` at `at`.
std::string_view name_before(const State& s, std::string_view line, size_t at) {
  std::string_view name = trim_end(line.substr(0, at));
  if (name.empty()) fail(s.line, Message::MissingName, {line[at]});
  return name;
}

void add_action(State& s, std::string_view command) {
  // `current` is 0 until the first rule, so an action line above it ends the run.
  if (!s.current) fail(s.line, Message::MissingTarget);
  uint16_t t = save(s, command);
  uint16_t offset;
  *make<Action>(s, offset) = {t, 0};
  if (s.last_action) {
    at<Action>(s, s.last_action)->next = offset;
  } else {
    at<Target>(s, s.current)->actions = offset;
  }
  s.last_action = offset;
}

void add_rule(State& s, std::string_view name, std::string_view dependencies) {
  uint16_t target = add_target(s, name, s.line);
  uint16_t last = 0;
  for_each_word(dependencies, [&](std::string_view word) {
    uint16_t w = save(s, word);
    uint16_t offset;
    *make<Dependency>(s, offset) = {w, 0};
    if (last) {
      at<Dependency>(s, last)->next = offset;
    } else {
      at<Target>(s, target)->dependencies = offset;
    }
    last = offset;
  });
  s.current = target;
  // Otherwise the first action of this rule would be chained behind the last action of the
  // previous one.
  s.last_action = 0;
}

}  // namespace

void process(State& s, const char* text) {
  std::string_view line(text);
  if (line.starts_with('\t')) {
    while (line.starts_with('\t')) line.remove_prefix(1);
    add_action(s, line);
    return;
  }
  size_t colon = line.find(':'), equals = line.find('=');
  // A character that is absent gives npos, the largest value, and so loses the comparison. "A =
  // b:c" has '=' at 2 and ':' at 5 and is a definition; "t: x=1" is a rule. The two are equal only
  // when both are absent.
  if (equals < colon) {
    define(s, name_before(s, line, equals), trim_start(line.substr(equals + 1)));
  } else if (colon < equals) {
    add_rule(s, name_before(s, line, colon), line.substr(colon + 1));
  } else {
    fail(s.line, Message::SyntaxError);
  }
}

void read_makefile(State& s) {
  Makefile makefile(s);
  char line[kLineSize], expanded[kLineSize];
  while (makefile.next(line)) {
    // process would reject an empty line as a syntax error.
    if (!line[0]) continue;
    expand(s, line, expanded);
    process(s, expanded);
  }
}

}  // namespace vek::make
