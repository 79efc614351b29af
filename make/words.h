// Splitting a text into words: runs of blanks and tabs outside double
// quotes separate them, a double quote toggles quoting, and a word that
// begins with a double quote loses it and a closing one.
#pragma once

#include <string_view>

namespace vek::make {

inline bool blank(char c) { return c == ' ' || c == '\t'; }

template <class F>
void for_each_word(std::string_view text, F&& f) {
  size_t i = 0, n = text.size();
  for (;;) {
    while (i < n && blank(text[i])) ++i;
    if (i >= n) return;
    size_t start = i;
    bool quoted = false;
    for (; i < n && (quoted || !blank(text[i])); ++i)
      if (text[i] == '"') quoted = !quoted;
    std::string_view word = text.substr(start, i - start);
    if (word.front() == '"') {
      word.remove_prefix(1);
      if (!word.empty() && word.back() == '"') word.remove_suffix(1);
    }
    f(word);
  }
}

}  // namespace vek::make
