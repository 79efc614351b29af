// The string class of the tools: NUL-terminated byte strings, numbers to
// and from text, the format language (%D %X %C %S with width, fill, U, L/R)
// and the format-driven scanner. Numbers are 16-bit words and every result
// is byte for byte what the VEK class produces with word arithmetic.
#pragma once

#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <span>
#include <string>
#include <string_view>
#include <type_traits>

namespace vek::str {

using Word = uint16_t;

// Longest string the class handles; length() gives -1 beyond it.
inline constexpr int kMaxLength = 32767;

// ---- Operations on NUL-terminated strings ----------------------------------

// Bytes before the NUL, or -1 when there is none within kMaxLength bytes.
int length(const char* s);
void copy(char* dest, const char* src);
// Copies at most n bytes of src (with its NUL) and always ends dest within
// its n bytes; n <= 0 does nothing.
void ncopy(int n, char* dest, const char* src);
// 0 when equal, else the 8-bit signed difference at the first differing byte.
int compare(const char* a, const char* b);
// Index of the first byte equal to the low byte of ch, or -1.
int scan(const char* s, int ch);
// Index of the last byte equal to ch (taken whole: ch outside 0..255 never
// matches), or -1.
int rscan(const char* s, int ch);
// Index of the first occurrence of sub (0 for an empty sub), or -1.
int find(const char* s, const char* sub);
// "0123456789ABCDEF".
const char* digits();

// ---- Numbers ---------------------------------------------------------------

// Writes value in the given radix (2 to 16) and returns buf. A negative
// radix converts signed: a negative value gets a '-' and its magnitude.
// buf needs 18 bytes for any word in radix 2, 7 in radix 10. A radix whose
// magnitude is outside 2..16 gives an empty text.
char* numtostr(char* buf, Word value, int radix);
std::string numtostr(Word value, int radix);

// Reads a number: blanks and tabs, an optional '+', '-' or '%' (the last two
// negate), then digits of the radix (upper-case only; radix is taken modulo
// 17). When lenp is given and *lenp is not 0, reading stops at index *lenp of
// s; *lenp receives the index where reading stopped.
Word strtonum(const char* s, int radix, Word* lenp = nullptr);

// ---- The format language ---------------------------------------------------

// One value of an argument vector: a word (any integer, truncated to 16
// bits) or a string for %S. A conversion that finds the other kind, or no
// argument at all, takes the word 0 or the empty string.
class Arg {
 public:
  template <class T>
  requires std::is_integral_v<T>
  constexpr Arg(T v) : word_(static_cast<Word>(v)) {}
  constexpr Arg(const char* s) : str_(s ? s : ""), is_str_(true) {}
  Arg(const std::string& s) : str_(s.c_str()), is_str_(true) {}
  // The text ends at the view's end or at a NUL inside it.
  constexpr Arg(std::string_view s) : str_(s.data()), len_(s.size()), is_str_(true), view_(true) {}

  Word word() const { return is_str_ ? 0 : word_; }
  // The text of a string argument (empty for a word).
  std::string_view text() const;

 private:
  Word word_ = 0;
  const char* str_ = "";
  size_t len_ = 0;
  bool is_str_ = false, view_ = false;
};

using Args = std::span<const Arg>;

// Formats into buf of `size` bytes: at most size - 1 characters and a NUL.
// size 0 stores nothing. Returns buf.
char* nformat(char* buf, Word size, const char* fmt, Args args);
inline char* nformat(char* buf, Word size, const char* fmt, std::initializer_list<Arg> args = {}) {
  return nformat(buf, size, fmt, Args(args.begin(), args.size()));
}

// The text nformat produces with size 65535 (at most 65534 bytes).
std::string format(const char* fmt, Args args);
inline std::string format(const char* fmt, std::initializer_list<Arg> args = {}) {
  return format(fmt, Args(args.begin(), args.size()));
}
// Appends that text to out.
void append_format(std::string& out, const char* fmt, Args args);
inline void append_format(std::string& out, const char* fmt, std::initializer_list<Arg> args = {}) {
  append_format(out, fmt, Args(args.begin(), args.size()));
}

// ---- The scanner -----------------------------------------------------------

// Where one scanned value goes: a word for %C %D %X, a buffer or a string
// for %S. A conversion whose target is of the other kind, or missing, still
// counts but stores nothing.
class Target {
 public:
  Target(Word* w) : word_(w) {}
  Target(int16_t* w) : word_(reinterpret_cast<Word*>(w)) {}
  // A buffer of `size` bytes: a longer field is cut to size - 1 bytes.
  Target(char* buf, size_t size) : buf_(buf), size_(size) {}
  template <size_t N>
  Target(char (&buf)[N]) : buf_(buf), size_(N) {}
  Target(std::string* s) : string_(s) {}

  void store(Word w) const;
  void store(std::string_view field) const;

 private:
  Word* word_ = nullptr;
  char* buf_ = nullptr;
  size_t size_ = 0;
  std::string* string_ = nullptr;
};

// Scans s by fmt (%C %D %X %S %W %[set], widths, ':' delimiters, literal
// bytes) and returns the number of values stored.
int sscan(const char* s, const char* fmt, std::span<const Target> targets);
inline int sscan(const char* s, const char* fmt, std::initializer_list<Target> targets) {
  return sscan(s, fmt, std::span<const Target>(targets.begin(), targets.size()));
}

}  // namespace vek::str
