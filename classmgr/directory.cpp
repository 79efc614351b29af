/*
 * Converts between class directory files and tables in memory. Directory::read takes the header,
 * entries and names in file order and checks each part before the next; entry() and name() then
 * answer from its tables. write_header and write_entry put out the same layout piece by piece and
 * leave the names to their caller.
 */
#include "classmgr/directory.h"

#include "runtime/core/core.h"
#include "classmgr/report.h"

namespace vek::classmgr {

namespace {

uint16_t get16(const uint8_t* p) { return static_cast<uint16_t>(p[0] | p[1] << 8); }

// Writes `w` little-endian; false when the stream failed.
bool put16(io::Stream& out, uint16_t w) {
  const char b[2] = {static_cast<char>(w & 0xFF), static_cast<char>(w >> 8)};
  return out.write(b, 2) == 2;
}

constexpr std::string_view kMagic = "CDIR";

// The names of the named bits of `flags`, in bit order, joined by '|'.
void write_flags(io::Stream& out, uint16_t flags) {
  // Bits without a name, 13 and up, print nothing: 0x2140 gives "PUBLC|CLSS", and 0 gives an empty
  // text.
  bool first = true;
  for (size_t i = 0; i < kFlagNames.size(); ++i) {
    if (!(flags & (1u << i))) continue;
    if (!first) out.writec('|');
    out.write(kFlagNames[i]);
    first = false;
  }
}

}  // namespace

// Only the start of `part` has to match, so "CLSSX" gives 0x0100 too. No flag name begins another,
// so the order of the search does not affect the result.
uint16_t flag_bit(std::string_view part) {
  for (size_t i = 0; i < kFlagNames.size(); ++i)
    if (part.starts_with(kFlagNames[i])) return static_cast<uint16_t>(1u << i);
  return 0;
}

void write_header(io::Stream& out, uint16_t count) {
  out.write(kMagic);
  put16(out, count);
}

void write_entry(io::Stream& out, const Entry& e) {
  for (uint16_t w : {e.name, e.value, e.size, e.flags}) put16(out, w);
}

void Directory::read(io::Stream& in) {
  char magic[4];
  if (in.read(magic, sizeof magic) != 4 || std::string_view(magic, 4) != kMagic) fail(Message::MagicMismatch);
  uint8_t count[2];
  if (in.read(count, 2) != 2) fail(Message::ShortFile);
  count_ = get16(count);
  // This has to come before the entries are read: entries_ has room for 1024 of them, and a 16-bit
  // count can ask for 65535.
  if (count_ > kMaxEntries) fail(Message::FileTooLong);
  const size_t bytes = count_ * kEntrySize;
  if (in.read(entries_, bytes) != static_cast<long>(bytes)) fail(Message::ShortFile);
  const long got = in.read(names_, sizeof names_);
  if (got > static_cast<long>(kNameArea)) fail(Message::FileTooLong);
  // Every entry needs its whole name; a file that ends before them is
  // short, whether it lacks names or the last terminator.
  size_t at = 0;
  for (size_t i = 0; i < count_; ++i) {
    const size_t left = static_cast<size_t>(got) - at;
    const long nul = core::memscan(names_ + at, 0, left);
    if (nul < 0) fail(Message::ShortFile);
    // The names "ab" and "c" get the offsets 0 and 3. An offset fits 16 bits because the name area
    // ends at 8192.
    offsets_[i] = static_cast<uint16_t>(at);
    at += static_cast<size_t>(nul) + 1;
  }
}

// `i` is not checked and must be below size(). The name word is returned as stored; name() goes by
// the offsets that read() counted instead.
Entry Directory::entry(size_t i) const {
  const uint8_t* p = entries_ + i * kEntrySize;
  return {get16(p), get16(p + 2), get16(p + 4), get16(p + 6)};
}

void list(const Directory& d, io::Stream& out) {
  for (size_t i = 0; i < d.size(); ++i) {
    const Entry e = d.entry(i);
    out.writef("%6D%6D %S\t", {e.size, e.value, d.name(i)});
    write_flags(out, e.flags);
    out.write(core::kNewline);
  }
}

}  // namespace vek::classmgr
