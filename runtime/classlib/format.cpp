// The format language: %[width][:fill][U][L|R]letter.
#include <algorithm>

#include "runtime/classlib/vstring.h"

namespace vek::str {

// An argument that is not a string gives an empty text. One given with a length is still cut at
// its first zero byte, so both kinds of string end alike.
std::string_view Arg::text() const {
  if (!is_str_) return {};
  if (!view_) return std::string_view(str_);
  std::string_view v(str_, len_);
  return v.substr(0, v.find('\0'));
}

namespace {

// Every byte goes to the next position while that lies below the bound;
// once the bound is reached the rest of the output is dropped, which is
// the same as cutting each piece at the end of the buffer.
struct BufferSink {
  char* buf;
  // o never passes limit, and limit leaves out the buffer's last byte, so nformat can always store
  // its final zero at buf[o].
  unsigned o, limit;
  void put(char c) {
    if (o < limit) buf[o++] = c;
  }
  void fill(char c, size_t n) {
    while (n-- && o < limit) buf[o++] = c;
  }
  void text(std::string_view t) {
    for (char c : t) put(c);
  }
};

struct StringSink {
  std::string& s;
  // Includes what s held before the run, not just the bytes added.
  size_t limit;  // final size bound
  void put(char c) {
    if (s.size() < limit) s += c;
  }
  void fill(char c, size_t n) {
    if (s.size() < limit) s.append(std::min(n, limit - s.size()), c);
  }
  void text(std::string_view t) {
    if (s.size() < limit) s.append(t.substr(0, limit - s.size()));
  }
};

bool is_digit(char c) { return c >= '0' && c <= '9'; }

template <class Sink>
void run(Sink& out, const char* fmt, Args args) {
  // Index of the next argument; it moves on only after a known conversion letter.
  size_t a = 0;
  const char* f = fmt;
  while (*f) {
    char c = *f++;
    if (c != '%') {
      out.put(c);
      continue;
    }
    bool has_width = false;
    Word width = 0;
    while (is_digit(*f)) {
      has_width = true;
      width = static_cast<Word>(width * 10 + (*f++ - '0'));
    }
    char fill = ' ';
    if (*f == ':') {
      // A format that ends at the colon stops here, before f += 2 could step over its terminating
      // zero.
      if (!f[1]) return;
      fill = f[1];
      f += 2;
    }
    bool unsigned_ = false;
    if (*f == 'U' || *f == 'u') {
      unsigned_ = true;
      ++f;
    }
    enum { Default, Left, Right } align = Default;
    if (*f == 'L' || *f == 'l') {
      align = Left;
      ++f;
    } else if (*f == 'R' || *f == 'r') {
      align = Right;
      ++f;
    }
    char letter = *f;
    if (!letter) return;  // a trailing conversion shows nothing
    ++f;

    char number[18];
    std::string_view text;
    bool left;
    // Used for a conversion beyond the last argument, so a short list is never read past its end.
    static const Arg kNone(0);
    const Arg& arg = a < args.size() ? args[a] : kNone;
    // Setting bit 0x20 makes D and d the same letter.
    switch (letter | 0x20) {
      case 'c':
        number[0] = static_cast<char>(arg.word());
        text = std::string_view(number, 1);
        left = align == Left;
        break;
      case 'd':
        text = numtostr(number, arg.word(), unsigned_ ? 10 : -10);
        left = align == Left;
        break;
      case 'x':
        text = numtostr(number, arg.word(), unsigned_ ? 16 : -16);
        left = align == Left;
        break;
      case 's':
        text = arg.text();
        left = align != Right;
        break;
      // An unknown letter is printed without its width and uses up no argument, so %% gives a
      // single %.
      default: out.put(letter); continue;
    }
    ++a;
    // A width never cuts; it is compared as a signed word.
    long w = static_cast<int16_t>(width);
    // With %5:0d the number 42 has 2 characters and gets 3 zeros in front. A width of 40000 turns
    // into -25536 as a signed word and pads nothing.
    if (!has_width || w <= static_cast<long>(text.size())) {
      out.text(text);
    } else if (left) {
      out.text(text);
      out.fill(fill, static_cast<size_t>(w) - text.size());
    } else {
      out.fill(fill, static_cast<size_t>(w) - text.size());
      out.text(text);
    }
  }
}

}  // namespace

char* nformat(char* buf, Word size, const char* fmt, Args args) {
  // There is no room even for the final zero, so buf is left untouched.
  if (size == 0) return buf;
  // A size of 4 gives a limit of 3, so abcdef is stored as abc and the zero.
  BufferSink out{buf, 0, static_cast<unsigned>(size - 1)};
  run(out, fmt, args);
  buf[out.o] = '\0';
  return buf;
}

void append_format(std::string& s, const char* fmt, Args args) {
  StringSink out{s, s.size() + 65534};
  run(out, fmt, args);
}

std::string format(const char* fmt, Args args) {
  std::string s;
  append_format(s, fmt, args);
  return s;
}

}  // namespace vek::str
