// The format-driven scanner: %[width][:delimiter]letter.
#include <algorithm>
#include <cstring>

#include "runtime/classlib/vstring.h"

namespace vek::str {

void Target::store(Word w) const {
  if (word_) *word_ = w;
}

void Target::store(std::string_view field) const {
  if (buf_ && size_) {
    size_t n = std::min(field.size(), size_ - 1);
    std::memcpy(buf_, field.data(), n);
    buf_[n] = '\0';
  }
  if (string_) string_->assign(field);
}

// The result counts the C, D, X and S conversions carried out, whether or not their targets took
// the value. A mismatch or the end of the text stops the scan, so "12;34" under "%D,%D" gives 1.
int sscan(const char* s, const char* fmt, std::span<const Target> targets) {
  static const Target kNowhere(static_cast<Word*>(nullptr));
  auto target = [&](int k) -> const Target& {
    return static_cast<size_t>(k) < targets.size() ? targets[static_cast<size_t>(k)] : kNowhere;
  };
  // An overlong text has length -1, so the loop does not start and the result is 0.
  const int len = length(s);
  int i = 0, j = 0, k = 0;
  while (fmt[i] && j < len) {
    char c = fmt[i++];
    if (c != '%') {
      if (c != s[j]) break;
      ++j;
      continue;
    }
    Word width = 0;
    while (fmt[i] >= '0' && fmt[i] <= '9') width = static_cast<Word>(width * 10 + (fmt[i++] - '0'));
    bool has_delimiter = false;
    char delimiter = 0;
    if (fmt[i] == ':') {
      if (!fmt[i + 1]) break;
      has_delimiter = true;
      delimiter = fmt[i + 1];
      i += 2;
    }
    char letter = fmt[i];
    if (!letter) break;
    ++i;
    // A set skips matching characters, stores nothing and uses no target. Without a closing
    // bracket it runs to the end of the format.
    if (letter == '[') {
      const char* set = fmt + i;
      const char* close = std::strchr(set, ']');
      size_t n = close ? static_cast<size_t>(close - set) : std::strlen(set);
      while (j < len && std::memchr(set, s[j], n)) ++j;
      i += static_cast<int>(close ? n + 1 : n);
      continue;
    }
    switch (letter | 0x20) {
      case 'c': target(k++).store(static_cast<Word>(static_cast<unsigned char>(s[j++]))); break;
      case 'd':
      case 'x': {
        // stop goes in as the width, 0 for no limit, and comes back as the characters passed,
        // blanks and sign included.
        Word stop = width;
        target(k++).store(strtonum(s + j, (letter | 0x20) == 'd' ? 10 : 16, &stop));
        j += stop;
        break;
      }
      case 's': {
        int n = len - j;
        if (width) {
          n = std::min<int>(width, n);
        } else {
          // Without a delimiter of its own the field ends at the format's next character, which
          // stays unread for the literal to match. If that is missing, or stands first, the field
          // is the rest.
          int at = scan(s + j, has_delimiter ? delimiter : fmt[i]);
          if (at > 0) n = at;
        }
        target(k++).store(std::string_view(s + j, static_cast<size_t>(n)));
        j += n;
        break;
      }
      case 'w':
        while (s[j] == ' ' || s[j] == '\t') ++j;
        break;
      default:
        if (letter != s[j]) return k;
        ++j;
    }
  }
  return k;
}

}  // namespace vek::str
