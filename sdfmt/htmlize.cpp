/*
 * Converts text word by word: convert splits at blanks, word builds the result in word_, and
 * convert writes it out before the next word reuses the buffer. Only blanks separate words, so a
 * tab counts as part of one.
 */
#include "sdfmt/htmlize.h"

#include "sdfmt/failure.h"
#include "runtime/classlib/vctype.h"
#include "runtime/classlib/vstring.h"

namespace vek::sdfmt {

namespace {

struct Entity {
  char c;
  const char* text;
};
constexpr Entity kEntities[] = {{'<', "&lt;"}, {'>', "&gt;"}, {'&', "&amp;"}};

}  // namespace

Htmlizer::Htmlizer(bool standout, const char* font)
    : standout_(standout),
      open_(font ? str::format("<FONT %s>", {font}) : std::string("<B>")),
      close_(font ? "</FONT>" : "</B>") {}

// The limit is on the converted length: 51 ampersands make 255 bytes and fit, one more fails.
void Htmlizer::add(std::string_view s) {
  // One byte stays for the NUL the converted word ends with.
  if (used_ + s.size() >= kWordBuffer) fail(Message::WordTooLong);
  for (char c : s) word_[used_++] = c;
}

void Htmlizer::add(char c) {
  for (const Entity& e : kEntities)
    if (e.c == c) return add(e.text);
  add(std::string_view(&c, 1));
}

void Htmlizer::word(std::string_view w, bool standout) {
  used_ = 0;
  // A leading apostrophe turns standout off for the word and is itself written.
  standout = standout && w[0] != '\'';
  for (size_t i = 0; i < w.size();) {
    // Two capitals in a row start standout, and the run's tail is lowered: HTMLize becomes Html in
    // standout followed by a plain ize.
    if (standout && i + 1 < w.size() && ctype::upper(w[i]) && ctype::upper(w[i + 1])) {
      add(open_);
      add(w[i++]);
      while (i < w.size() && ctype::upper(w[i])) add(static_cast<char>(ctype::lcase(w[i++])));
      add(close_);
    } else {
      add(w[i++]);
    }
  }
}

void Htmlizer::convert(Sink& out, std::string_view text, bool standout) {
  size_t i = 0;
  while (i < text.size()) {
    size_t start = i;
    if (text[i] == ' ') {
      while (i < text.size() && text[i] == ' ') ++i;
      out.put(text.substr(start, i - start));
      continue;
    }
    while (i < text.size() && text[i] != ' ') ++i;
    word(text.substr(start, i - start), standout);
    out.put(std::string_view(word_, used_));
  }
}

}  // namespace vek::sdfmt
