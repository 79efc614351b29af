/*
 * Builds each diagnostic in a stack buffer and hands it to core::write in one call. Errors, fatal
 * reports and notes all pass through the private write, which lays out prefix, place, message and
 * detail; they differ in whether they count and whether they throw. The error count is the shared
 * state: reaching the limit makes an ordinary error end in Fatal. The write_lines functions stand
 * apart and join their lines in a std::string first.
 */
#include "runtime/core/diagnostics.h"

#include <charconv>
#include <cstring>

#include "runtime/core/core.h"

namespace vek::core {

namespace {

// A diagnostic is built in a fixed buffer, so that reporting that memory ran
// out needs none; a longer line is cut, its line end kept.
constexpr std::string_view kTerminating = "terminating.";

class LineBuffer {
 public:
  void add(std::string_view s) {
    // tail can take len_ past kRoom, where the unsigned subtraction would wrap; the test yields 0
    // instead.
    size_t n = len_ < kRoom ? std::min(s.size(), kRoom - len_) : 0;
    std::memcpy(buf_ + len_, s.data(), n);
    len_ += n;
  }
  // The line ends and "terminating." always fit: room for them is kept back.
  void end_line() { tail(kNewline); }
  void terminating() {
    tail(kTerminating);
    tail(kNewline);
  }
  bool write(int fd) const { return core::write(fd, buf_, len_) == static_cast<long>(len_); }

 private:
  void tail(std::string_view s) {
    std::memcpy(buf_ + len_, s.data(), s.size());
    len_ += s.size();
  }
  static constexpr size_t kSize = 8192;  // a path of PATH_MAX bytes and its message
  // With CR LF as the line end this leaves 8192 - 4 - 12 = 8176 bytes for text.
  static constexpr size_t kRoom = kSize - 2 * kNewline.size() - kTerminating.size();
  char buf_[kSize];
  size_t len_ = 0;
};
}  // namespace

std::string_view Part::render(char (&buf)[24]) const {
  if (!is_number_) return text_;
  // A sign and the 20 digits of the largest uint64_t need 21 of the 24 bytes. For -128, number_
  // holds 128 and the view covers four characters of buf, so buf must outlive it.
  char* p = buf;
  if (negative_) *p++ = '-';
  p = std::to_chars(p, buf + sizeof buf, number_).ptr;
  return {buf, static_cast<size_t>(p - buf)};
}

void Diagnostics::write(Place place, std::string_view message, std::optional<std::string_view> detail,
                        bool terminating) {
  LineBuffer line;
  line.add(prefix_);
  for (const Part& part : place) {
    if (part.empty()) continue;
    char digits[24];
    line.add(part.render(digits));
    line.add(": ");
  }
  line.add(message);
  if (detail) {
    line.add(": ");
    line.add(*detail);
  }
  line.end_line();
  if (terminating) line.terminating();
  line.write(fd_);
}

void Diagnostics::error(Place place, std::string_view message, std::optional<std::string_view> detail) {
  write(place, message, detail, false);
  ++errors_;
  // The limit message is counted too: with a limit of 3, the third error is written, then the
  // limit's line, and errors_ ends at 4.
  if (limit_ > 0 && errors_ >= limit_) fatal(place, limit_message_);
}

void Diagnostics::report_fatal(Place place, std::string_view message,
                               std::optional<std::string_view> detail) {
  write(place, message, detail, terminating_);
  ++errors_;
}

void Diagnostics::fatal(Place place, std::string_view message, std::optional<std::string_view> detail) {
  report_fatal(place, message, detail);
  throw Fatal{};
}

void Diagnostics::note(Place place, std::string_view message, std::optional<std::string_view> detail) {
  write(place, message, detail, false);
}

void Diagnostics::line(std::string_view text) {
  LineBuffer line;
  line.add(text);
  line.end_line();
  line.write(fd_);
}

bool write_lines(int fd, const char* const* lines, size_t count) {
  std::string text;
  for (size_t i = 0; i < count; ++i) {
    text += lines[i];
    text += kNewline;
  }
  return core::write(fd, text.data(), text.size()) == static_cast<long>(text.size());
}

bool write_lines(int fd, std::initializer_list<std::string_view> lines) {
  std::string text;
  for (std::string_view l : lines) {
    text += l;
    text += kNewline;
  }
  return core::write(fd, text.data(), text.size()) == static_cast<long>(text.size());
}

}  // namespace vek::core
