/*
 * Puts line starts, line ends and held text in front of a stream. Text put on a line passes
 * start_line, then goes to the stream or, while held, to waiting_; a failed write throws from
 * check. flush does not touch waiting_, so held text goes out only through release.
 */
#include "sdfmt/output.h"

#include "runtime/core/core.h"
#include "sdfmt/failure.h"

namespace vek::sdfmt {

namespace {

void check(long written) {
  if (written < 0) fail(Message::WriteError);
}

}  // namespace

void Sink::attach(int handle, bool indent) {
  // Line ends are written as such, so that a copy of what a Sink wrote can
  // pass through another one unchanged.
  stream_.attach(handle, 1024, io::kWrite);
  indent_ = indent;
  at_start_ = true;
}

void Sink::write(std::string_view text) {
  if (held_)
    waiting_.append(text);
  else
    check(stream_.write(text));
}

void Sink::release() {
  // Cleared first, or write would append waiting_ to itself.
  held_ = false;
  write(waiting_);
  waiting_.clear();
}

void Sink::start_line() {
  if (at_start_ && indent_) write("\t");
  at_start_ = false;
}

void Sink::put(std::string_view text) {
  start_line();
  write(text);
}

void Sink::put(char c) {
  start_line();
  if (held_)
    waiting_ += c;
  else
    check(stream_.writec(static_cast<unsigned char>(c)));
}

void Sink::putf(const char* fmt, std::initializer_list<str::Arg> args) {
  start_line();
  if (held_)
    waiting_ += str::format(fmt, args);
  else
    check(stream_.writef(fmt, args));
}

void Sink::end() {
  // Gives an empty line its tab too when indenting.
  start_line();
  write(core::kNewline);
  at_start_ = true;
}

// Skips start_line, because the copied lines already carry their tabs.
void Sink::copy(const char* bytes, size_t n) { write(std::string_view(bytes, n)); }

void Sink::flush() {
  if (stream_.flush() < 0) fail(Message::WriteError);
}

}  // namespace vek::sdfmt
