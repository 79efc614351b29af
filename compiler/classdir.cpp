#include "compiler/classdir.h"

#include <algorithm>
#include <cstring>
#include <string_view>
#include <vector>

#include "runtime/core/core.h"
#include "runtime/core/replace.h"
#include "runtime/core/state_file.h"

namespace vek::compiler {

namespace {

constexpr char kMagic[4] = {'C', 'D', 'I', 'R'};
constexpr int kHeaderBytes = 6;
constexpr int kEntryBytes = 8;
// No directory that the table can take is longer: more entries or names
// are refused before their bytes are needed.
constexpr size_t kImageMax = kHeaderBytes + kEntryBytes * Symbols::kEntries + Symbols::kNameSpace + 1;

// A class directory file as read: its first bytes, up to kImageMax, and
// whether a read failed behind them.
struct Image {
  std::string bytes;
  bool failed = false;
};

Image read_image(int fd) {
  Image image;
  char block[4096];
  while (image.bytes.size() < kImageMax) {
    long r = core::read(fd, block, std::min(sizeof block, kImageMax - image.bytes.size()));
    if (r <= 0) {
      image.failed = r < 0;
      break;
    }
    image.bytes.append(block, static_cast<size_t>(r));
  }
  return image;
}

// Low byte first and sign-extended: the bytes FF FF give -1, not 65535.
int word(const uint8_t* p) { return static_cast<int16_t>(p[0] | p[1] << 8); }

// The parts of an image, checked in the reader's order and with its
// messages: `room` entries and fewer than `name_room` bytes of names fit.
struct Layout {
  int count = 0;
  const uint8_t* entries = nullptr;
  const char* names = nullptr;
  long name_bytes = 0;
};

Layout check(const Image& image, Diagnostics& diag, int room, long name_room) {
  const auto* p = reinterpret_cast<const uint8_t*>(image.bytes.data());
  const long size = static_cast<long>(image.bytes.size());
  if (size < 4 || std::memcmp(p, kMagic, 4) != 0) diag.fatal("corrupt CLASSDIR", "#1");
  if (size < kHeaderBytes) diag.fatal("corrupt CLASSDIR", "#2");
  Layout l;
  l.count = p[4] | p[5] << 8;
  if (l.count >= room) diag.fatal("class directory cache overflow");
  const long names_at = kHeaderBytes + static_cast<long>(l.count) * kEntryBytes;
  if (size < names_at) diag.fatal("corrupt CLASSDIR", "#3");
  l.entries = p + kHeaderBytes;
  l.names = image.bytes.data() + names_at;
  l.name_bytes = size - names_at;
  if (image.failed || l.name_bytes >= name_room) diag.fatal("name space overflow (rdclsdir)");
  return l;
}

// Where the names of the entries begin among the name bytes; fewer names
// than entries is corrupt.
std::vector<long> name_starts(const Layout& l, Diagnostics& diag) {
  std::vector<long> starts;
  long start = 0;
  for (long k = 0; k < l.name_bytes && static_cast<int>(starts.size()) < l.count; ++k) {
    if (l.names[k] == '\0') {
      starts.push_back(start);
      start = k + 1;
    }
  }
  if (static_cast<int>(starts.size()) < l.count) diag.fatal("corrupt CLASSDIR", "#4");
  return starts;
}

// Methods are written as external ones, and no entry keeps the mark of a
// reference made in this run.
uint16_t as_written(uint16_t flags) {
  if ((flags & PROC) && !(flags & IPROC)) flags = static_cast<uint16_t>((flags | EXTRN) & ~LINKD);
  if (flags & IPROC) flags &= static_cast<uint16_t>(~LINKD);
  return flags;
}

// One entry as it goes into the file.
struct Row {
  int16_t value, size;
  uint16_t flags;
  const char* name;
};

// The 256-byte buffer that CLASSDIR is written through.
class Writer {
 public:
  Writer(Diagnostics& diag, int fd) : diag_(diag), fd_(fd) {}
  void put(uint8_t b, const char* failure) {
    if (len_ == sizeof buf_) flush(failure);
    buf_[len_++] = b;
  }
  void word(int w, const char* failure) {
    put(static_cast<uint8_t>(w), failure);
    put(static_cast<uint8_t>(w >> 8), failure);
  }
  void flush(const char* failure) {
    if (core::write(fd_, buf_, len_) != static_cast<long>(len_))
      diag_.fatal("error writing CLASSDIR", failure);
    len_ = 0;
  }

 private:
  Diagnostics& diag_;
  int fd_;
  uint8_t buf_[256];
  size_t len_ = 0;
};

// Writes the rows to the file that replaces CLASSDIR when complete.
void write_rows(core::Replacement& file, const std::vector<Row>& rows, Diagnostics& diag) {
  const auto count = static_cast<uint16_t>(rows.size());
  uint8_t head[6] = {'C', 'D', 'I', 'R', static_cast<uint8_t>(count), static_cast<uint8_t>(count >> 8)};
  if (core::write(file.fd(), head, sizeof head) != static_cast<long>(sizeof head))
    diag.fatal("error writing CLASSDIR", "#1");
  Writer out(diag, file.fd());
  for (const Row& r : rows) {
    out.word(0, "#2");
    out.word(r.value, "#2");
    out.word(r.size, "#2");
    out.word(r.flags, "#2");
  }
  for (const Row& r : rows) {
    for (const char* s = r.name;; ++s) {
      out.put(static_cast<uint8_t>(*s), "#3");
      if (*s == '\0') break;
    }
  }
  out.flush("#4");
  if (!file.commit()) diag.fatal("could not update CLASSDIR");
}

// The entries of the public classes in the cache, from entry `from` on: an
// entry belongs to the class entry before it.
std::vector<Row> public_rows(const Symbols& sym, int from) {
  std::vector<Row> rows;
  bool public_run = false;
  for (int i = 0; i < sym.cache_top; ++i) {
    const Entry& e = sym.entry[i];
    if (e.flags & CLSS) public_run = (e.flags & PUBLC) != 0;
    if (public_run && i >= from) rows.push_back({e.value, e.size, e.flags, sym.name(i)});
  }
  return rows;
}

// The classes of CLASSDIR as another run left it, merged with what this
// run brings (`brought`: the classes it read from NAME.dir files or
// defined). As when the run had started after the other had ended, the
// earlier classes of this module go, and a class that the run brings is
// written once, from the run.
std::vector<Row> merged(const Layout& now, const std::vector<long>& starts, const std::vector<Row>& brought,
                        std::string_view module) {
  std::vector<std::string_view> classes;
  for (const Row& r : brought)
    if (r.flags & CLSS) classes.emplace_back(r.name);
  std::vector<Row> rows;
  bool public_run = false, kept = false;
  for (int i = 0; i < now.count; ++i) {
    const uint8_t* raw = now.entries + i * kEntryBytes;
    const Row r{static_cast<int16_t>(word(raw + 2)), static_cast<int16_t>(word(raw + 4)),
                as_written(static_cast<uint16_t>(word(raw + 6))), now.names + starts[i]};
    if (r.flags & CLSS) {
      public_run = (r.flags & PUBLC) != 0;
      // The class ends at its module marker, the first entry without flags.
      int marker = i + 1;
      while (marker < now.count && word(now.entries + marker * kEntryBytes + 6) != 0) ++marker;
      const bool retired = !module.empty() && marker < now.count && module == now.names + starts[marker];
      kept = !retired && std::find(classes.begin(), classes.end(), r.name) == classes.end();
    }
    if (public_run && kept) rows.push_back(r);
  }
  rows.insert(rows.end(), brought.begin(), brought.end());
  return rows;
}

}  // namespace

bool read_class_directory(Symbols& sym, Diagnostics& diag, const char* path,
                          std::optional<std::string>* image) {
  int fd = core::open_state_file(path);
  if (fd < 0) return false;
  const Image file = read_image(fd);
  core::close(fd);
  const Layout l = check(file, diag, sym.symbol_top - sym.cache_top, sym.name_room());
  const std::vector<long> starts = name_starts(l, diag);
  for (int i = 0; i < l.count; ++i) {
    const uint8_t* raw = l.entries + i * kEntryBytes;
    sym.entry[sym.cache_top + i] = {0, static_cast<int16_t>(word(raw + 2)),
                                    static_cast<int16_t>(word(raw + 4)),
                                    static_cast<uint16_t>(word(raw + 6))};
  }
  // The names go behind the name space's current end, surplus bytes too.
  std::memcpy(sym.name_area(), l.names, static_cast<size_t>(l.name_bytes));
  for (int i = 0; i < l.count; ++i)
    sym.set_name(sym.cache_top + i, sym.name_end + static_cast<int>(starts[i]));
  sym.name_end += static_cast<int>(l.name_bytes);
  sym.cache_top += l.count;
  if (image) *image = file.bytes;
  return true;
}

void write_class_directory(Symbols& sym, Diagnostics& diag, const std::optional<std::string>& start) {
  for (int i = 0; i < sym.cache_top; ++i) sym.entry[i].flags = as_written(sym.entry[i].flags);
  std::vector<Row> rows = public_rows(sym, 0);
  if (rows.empty()) return;
  // Written beside the old file, in a directory that takes new files.
  core::Replacement file("CLASSDIR");
  if (file.fd() < 0) diag.fatal("could not update CLASSDIR");
  // From reading CLASSDIR again to renaming the new one over it, no other
  // run changes it.
  core::FileLock lock;
  if (!lock.acquire("CLASSDIR")) diag.fatal("cannot lock CLASSDIR");
  std::optional<Image> now;
  int fd = core::open_state_file("CLASSDIR");
  if (fd == core::kNotRegular) diag.fatal("could not update CLASSDIR");
  if (fd >= 0) {
    now = read_image(fd);
    core::close(fd);
  }
  const bool unchanged = now ? start && !now->failed && *start == now->bytes : !start;
  if (!unchanged) {
    static const Image kEmpty{std::string(kMagic, 4) + std::string(2, '\0')};
    const Image& current = now ? *now : kEmpty;
    const Layout l = check(current, diag, Symbols::kEntries, Symbols::kNameSpace);
    rows = merged(l, name_starts(l, diag), public_rows(sym, sym.read_top), diag.module());
    if (rows.empty()) return;
  }
  write_rows(file, rows, diag);
}

}  // namespace vek::compiler
