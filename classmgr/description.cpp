#include "classmgr/description.h"

#include <string_view>

#include "classmgr/directory.h"
#include "classmgr/report.h"
#include "runtime/classlib/vstring.h"

namespace vek::classmgr {

namespace {

constexpr size_t kNumberLength = 19;
constexpr size_t kTextLength = 127;

bool is_blank(int c) { return c == ' ' || c == '\t' || c == '\r'; }

// Fields of the current line, read from the stream one byte at a time.
class Reader {
 public:
  explicit Reader(io::Stream& in) : in_(in) {}

  enum class End : uint8_t { Blank, Line, File };

  void next_line() {
    ++line_;
    field_ = 0;
    line_ended_ = false;
  }

  // Reads the next field, keeping at most `max` characters; the byte that
  // ends it is consumed. Once a line end has ended a field, the rest of
  // the line's fields are empty, so a short line is missing its fields
  // rather than borrowing them from the next line.
  std::string_view read(size_t max) {
    ++field_;
    len_ = 0;
    if (line_ended_) {
      end_ = End::Line;
      return {};
    }
    int c = in_.readc();
    while (is_blank(c)) c = in_.readc();
    for (; c >= 0 && c != '\n' && c != ' ' && c != '\t' && c != '\r'; c = in_.readc())
      if (len_ < max) text_[len_++] = static_cast<char>(c);
    end_ = c < 0 ? End::File : c == '\n' ? End::Line : End::Blank;
    line_ended_ = end_ == End::Line;
    // A NUL ends the text: inside a name it would split the name in two
    // and put every later name on the wrong entry.
    text_[len_] = '\0';
    return std::string_view(text_);
  }
  End end() const { return end_; }
  const char* c_str() const { return text_; }

  // After the last field only blanks may come before the line feed.
  bool line_end() {
    if (end_ != End::Blank) return end_ == End::Line;
    int c = in_.readc();
    while (is_blank(c)) c = in_.readc();
    return c == '\n';
  }

  [[noreturn]] void fail(Message m) const { fail_text(m, line_, field_); }

 private:
  io::Stream& in_;
  int line_ = 0, field_ = 0;
  bool line_ended_ = false;
  End end_ = End::Blank;
  char text_[kTextLength + 1];
  size_t len_ = 0;
};

// The field just read, as a signed decimal number.
uint16_t number(Reader& r, std::string_view f) {
  if (f.empty() || !((f[0] >= '0' && f[0] <= '9') || f[0] == '-')) r.fail(Message::BadNumber);
  return str::strtonum(r.c_str(), 10);
}

uint16_t flags(Reader& r) {
  std::string_view f = r.read(kTextLength);
  if (f.empty()) r.fail(Message::FlagsExpected);
  uint16_t bits = 0;
  for (;;) {
    const size_t bar = f.find('|');
    const uint16_t bit = flag_bit(f.substr(0, bar));
    if (!bit) r.fail(Message::UnknownFlag);
    bits |= bit;
    if (bar == std::string_view::npos) return bits;
    f.remove_prefix(bar + 1);
  }
}

}  // namespace

void MakeTable::make(io::Stream& in, io::Stream& out) {
  Reader r(in);
  count_ = used_ = 0;
  for (;;) {
    r.next_line();
    if (count_ == kMaxMembers) r.fail(Message::TooManyMembers);
    Member m;
    std::string_view size = r.read(kNumberLength);
    // The end of the input before a line begins ends the table.
    if (size.empty() && r.end() == Reader::End::File) break;
    m.size = number(r, size);
    m.value = number(r, r.read(kNumberLength));
    std::string_view name = r.read(kTextLength);
    if (name.empty()) r.fail(Message::NameExpected);
    if (used_ + name.size() + 1 >= kNamePool) r.fail(Message::TooManyNames);
    m.name = static_cast<uint16_t>(used_);
    name.copy(pool_ + used_, name.size());
    used_ += name.size();
    pool_[used_++] = '\0';
    m.flags = flags(r);
    if (!r.line_end()) r.fail(Message::MissingEndOfLine);
    members_[count_++] = m;
  }
  write(out);
}

void MakeTable::write(io::Stream& out) const {
  write_header(out, static_cast<uint16_t>(count_ + 1));
  for (size_t i = 0; i < count_; ++i) {
    const Member& m = members_[i];
    uint16_t f = m.flags | kPUBLC;
    if (!(f & kCLSS)) f |= kIVAR;
    write_entry(out, {0xFFFF, m.value, m.size, f});
  }
  write_entry(out, {0xFFFF, 0, 0, 0});
  out.write(pool_, used_);
  // The module marker is named after the class, the first line.
  out.writef("*%S*", {count_ ? pool_ + members_[0].name : ""});
  out.writec('\0');
}

}  // namespace vek::classmgr
