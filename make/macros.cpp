/*
 * Keeps macros as a linked list of pool offsets, where 0 ends the list, and expands references in
 * a line. Expansion collects the output, checks its length and looks names up through
 * find_macro(). Inserted values are not scanned again, so a '$' inside a value comes out as it is.
 */
#include "make/macros.h"

#include <cstring>

#include "make/messages.h"
#include "make/model.h"

namespace vek::make {

namespace {

bool letter(char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); }

class Expansion {
 public:
  Expansion(const State& s, char* out) : s_(s), out_(out) {}
  void put(std::string_view piece) {
    // The >= keeps one byte free for the NUL that end() writes: at most kLineSize - 1 characters
    // fit.
    if (len_ + piece.size() >= kLineSize) fail(s_.line, Message::LineBufferOverflow);
    std::memcpy(out_ + len_, piece.data(), piece.size());
    len_ += piece.size();
  }
  void reference(std::string_view name) {
    uint16_t m = find_macro(s_, name);
    if (!m) fail(s_.line, Message::UndefinedMacro, {name});
    put(text(s_, at<Macro>(s_, m)->value));
  }
  void end() { out_[len_] = '\0'; }

 private:
  const State& s_;
  char* out_;
  size_t len_ = 0;
};

}  // namespace

uint16_t find_macro(const State& s, std::string_view name) {
  for (uint16_t m = s.macros; m; m = at<Macro>(s, m)->next)
    if (name == text(s, at<Macro>(s, m)->name)) return m;
  return 0;
}

void define(State& s, std::string_view name, std::string_view value) {
  if (uint16_t m = find_macro(s, name)) {
    // The new value is saved before the old one is freed, so a value that views the old text can
    // still be copied.
    uint16_t v = save(s, value);
    Macro* macro = at<Macro>(s, m);
    s.pool.free(s.pool.at(macro->value));
    macro->value = v;
    return;
  }
  uint16_t n = save(s, name), v = save(s, value);
  uint16_t offset;
  Macro* macro = make<Macro>(s, offset);
  *macro = {n, v, s.macros};
  s.macros = offset;
}

// With CC = gcc, "$(CC) $$x" becomes "gcc $x": the second '$' is not a letter, so it is copied as
// itself.
void expand(const State& s, const char* line, char* out) {
  Expansion e(s, out);
  for (const char* p = line; *p;) {
    if (*p != '$') {
      const char* dollar = std::strchr(p, '$');
      size_t n = dollar ? static_cast<size_t>(dollar - p) : std::strlen(p);
      e.put({p, n});
      p += n;
      continue;
    }
    char c = p[1];
    if (c == '(') {
      const char* close = std::strchr(p + 2, ')');
      if (!close) fail(s.line, Message::MissingParen);
      e.reference({p + 2, static_cast<size_t>(close - (p + 2))});
      p = close + 1;
    } else if (letter(c)) {
      e.reference({p + 1, 1});
      p += 2;
    } else if (c) {
      e.put({p + 1, 1});
      p += 2;
    } else {
      ++p;  // a $ at the end is dropped
    }
  }
  e.end();
}

}  // namespace vek::make
