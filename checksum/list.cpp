#include "checksum/list.h"

#include "runtime/classlib/vstring.h"

namespace vek::checksum {

namespace {

constexpr const char* kListFormat = "%2:0X%2:0X%2:0X%2:0X%2:0X%2:0X%2:0X%2:0X %4:0UX %4:0UX %S\n";
constexpr const char* kDigestFormat = "%2:0X%2:0X%2:0X%2:0X%2:0X%2:0X%2:0X%2:0X\n";
constexpr const char* kScanFormat = "%2X%2X%2X%2X%2X%2X%2X%2X %4X %4X %S";

str::Word byte(uint64_t state, int i) { return static_cast<str::Word>(state >> (8 * i) & 0xFF); }

// The eight bytes of the state, highest first, and room for three more.
struct StateArgs {
  explicit StateArgs(uint64_t s)
      : args{byte(s, 7), byte(s, 6), byte(s, 5), byte(s, 4), byte(s, 3), byte(s, 2),
             byte(s, 1), byte(s, 0), 0,          0,          0} {}
  str::Arg args[11];
};

size_t format(char* buf, const char* fmt, const StateArgs& a, size_t n) {
  str::nformat(buf, kListLineMax + 1, fmt, str::Args(a.args, n));
  return static_cast<size_t>(str::length(buf));
}

// The scanner reads a pair of digits from one digit when no digit follows,
// so a state with a digit missing still gives eleven values, each byte from
// the wrong digits. Only a field of sixteen digits reads back as written.
bool whole_state(const char* line) {
  for (int i = 0; i < 16; ++i)
    if (!((line[i] >= '0' && line[i] <= '9') || (line[i] >= 'A' && line[i] <= 'F'))) return false;
  return true;
}

}  // namespace

size_t list_line(char* buf, const Sum& sum, const char* name) {
  StateArgs a(sum.state);
  a.args[8] = sum.blocks;
  a.args[9] = sum.last;
  a.args[10] = name;
  return format(buf, kListFormat, a, 11);
}

size_t digest_line(char* buf, uint64_t state) { return format(buf, kDigestFormat, StateArgs(state), 8); }

bool scan_entry(const char* line, Entry& e) {
  str::Word b[8], blocks, last;
  int n = str::sscan(
      line, kScanFormat,
      {&b[0], &b[1], &b[2], &b[3], &b[4], &b[5], &b[6], &b[7], &blocks, &last, str::Target(e.name)});
  if (n != 11 || !whole_state(line)) return false;
  e.sum.state = 0;
  for (str::Word x : b) e.sum.state = e.sum.state << 8 | x;
  e.sum.blocks = blocks;
  e.sum.last = last;
  return true;
}

}  // namespace vek::checksum
