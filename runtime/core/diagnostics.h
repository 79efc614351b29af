// The one diagnostics writer of the tools. A diagnostic is one line on
// standard error, written with a single write:
//
//   PREFIX PLACE: ... MESSAGE[: DETAIL] CR LF   ["terminating." CR LF]
//
// The prefix is the tool's ("VKLD: ", "VKDPF(2): "); the place is up to
// three parts (a line, a byte position, a module name), each followed by
// ": ". Every tool keeps its own message table and feeds the texts here.
#pragma once

#include <concepts>
#include <cstdint>
#include <initializer_list>
#include <optional>
#include <string>
#include <string_view>

namespace vek::core {

// Thrown after a fatal diagnostic has been written; tool_main ends the run
// with status 1 and writes nothing more.
struct Fatal {};

// One part of a place: a text, or a number written in decimal.
class Part {
 public:
  Part(std::string_view text) : text_(text) {}    // NOLINT: parts are written inline
  Part(const char* text) : text_(text) {}         // NOLINT
  Part(const std::string& text) : text_(text) {}  // NOLINT
  template <std::integral T>
  Part(T n) {  // NOLINT
    if constexpr (std::is_signed_v<T>) {
      negative_ = n < 0;
      number_ = negative_ ? 0 - static_cast<uint64_t>(n) : static_cast<uint64_t>(n);
    } else {
      number_ = n;
    }
    is_number_ = true;
  }
  // An empty text part is left out, with its separator.
  bool empty() const { return !is_number_ && text_.empty(); }
  // The part as written: the text, or the digits of the number in buf.
  std::string_view render(char (&buf)[24]) const;

 private:
  std::string_view text_;
  uint64_t number_ = 0;
  bool is_number_ = false, negative_ = false;
};

class Diagnostics {
 public:
  explicit Diagnostics(std::string_view prefix, int fd = 2) : prefix_(prefix), fd_(fd) {}

  // A fatal diagnostic is followed by a line "terminating.".
  Diagnostics& terminating() {
    terminating_ = true;
    return *this;
  }
  // So many errors end the run, with this fatal message at the last place.
  Diagnostics& error_limit(int limit, std::string_view message) {
    limit_ = limit;
    limit_message_ = message;
    return *this;
  }

  // A tool whose prefix carries its pass number changes it between passes.
  void set_prefix(std::string_view prefix) { prefix_.assign(prefix); }
  const std::string& prefix() const { return prefix_; }

  using Place = std::initializer_list<Part>;

  // Writes and counts an error; the run goes on, unless it reaches the limit.
  void error(Place place, std::string_view message, std::optional<std::string_view> detail = {});
  // Writes the diagnostic (and "terminating.") and throws Fatal.
  [[noreturn]] void fatal(Place place, std::string_view message, std::optional<std::string_view> detail = {});
  // Writes and counts a fatal diagnostic without throwing: for a handler
  // that ends the run itself.
  void report_fatal(Place place, std::string_view message, std::optional<std::string_view> detail = {});
  // Writes a diagnostic without counting it or ending the run.
  void note(Place place, std::string_view message, std::optional<std::string_view> detail = {});
  // Writes the text as it stands, followed by the line end: usage lines.
  void line(std::string_view text);

  int errors() const { return errors_; }
  int fd() const { return fd_; }

 private:
  void write(Place place, std::string_view message, std::optional<std::string_view> detail, bool terminating);

  std::string prefix_;
  int fd_;
  bool terminating_ = false;
  int limit_ = 0;
  std::string_view limit_message_;
  int errors_ = 0;
};

// Writes each line followed by CR LF in one write; false when the file
// refused it.
bool write_lines(int fd, std::initializer_list<std::string_view> lines);
bool write_lines(int fd, const char* const* lines, size_t count);
template <size_t N>
bool write_lines(int fd, const char* const (&lines)[N]) {
  return write_lines(fd, lines, N);
}

}  // namespace vek::core
