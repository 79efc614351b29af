#include "compiler/classdir.h"

#include <cstring>

#include "runtime/core/core.h"
#include "runtime/core/replace.h"

namespace vek::compiler {

namespace {

constexpr char kMagic[4] = {'C', 'D', 'I', 'R'};
constexpr int kEntryBytes = 8;

// Reads until n bytes are in or the file ends; −1 on failure.
long read_full(int fd, void* buf, long n) {
  long got = 0;
  while (got < n) {
    long r = core::read(fd, static_cast<char*>(buf) + got, static_cast<size_t>(n - got));
    if (r < 0) return -1;
    if (r == 0) break;
    got += r;
  }
  return got;
}

int word(const uint8_t* p) { return static_cast<int16_t>(p[0] | p[1] << 8); }

// Closes the file on every way out of the reader.
struct Closer {
  int fd;
  ~Closer() { core::close(fd); }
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

}  // namespace

bool read_class_directory(Symbols& sym, Diagnostics& diag, const char* path) {
  int fd = core::open(path, 0);
  if (fd < 0) return false;
  Closer closer{fd};
  uint8_t head[4];
  if (read_full(fd, head, 4) != 4 || std::memcmp(head, kMagic, 4) != 0) diag.fatal("corrupt CLASSDIR", "#1");
  if (read_full(fd, head, 2) != 2) diag.fatal("corrupt CLASSDIR", "#2");
  int n = head[0] | head[1] << 8;
  if (sym.cache_top + n >= sym.symbol_top) diag.fatal("class directory cache overflow");
  // The raw entries are read into the free part of the table and converted
  // there, each in its own place.
  Entry* first = sym.entry + sym.cache_top;
  long bytes = static_cast<long>(n) * kEntryBytes;
  if (read_full(fd, first, bytes) != bytes) diag.fatal("corrupt CLASSDIR", "#3");
  static_assert(sizeof(Entry) == kEntryBytes);
  for (int i = 0; i < n; ++i) {
    const uint8_t* raw = reinterpret_cast<const uint8_t*>(first + i);
    Entry e{0, static_cast<int16_t>(word(raw + 2)), static_cast<int16_t>(word(raw + 4)),
            static_cast<uint16_t>(word(raw + 6))};
    first[i] = e;
  }
  char* area = sym.name_area();
  long got = read_full(fd, area, sym.name_room());
  if (got < 0 || got == sym.name_room()) diag.fatal("name space overflow (rdclsdir)");
  int named = 0;
  long start = 0;
  for (long k = 0; k < got && named < n; ++k) {
    if (area[k] == '\0') {
      sym.set_name(sym.cache_top + named++, sym.name_end + static_cast<int>(start));
      start = k + 1;
    }
  }
  if (named < n) diag.fatal("corrupt CLASSDIR", "#4");
  sym.name_end += static_cast<int>(got);
  sym.cache_top += n;
  return true;
}

void write_class_directory(Symbols& sym, Diagnostics& diag) {
  int count = 0;
  bool public_run = false;
  for (int i = 0; i < sym.cache_top; ++i) {
    Entry& e = sym.entry[i];
    if ((e.flags & PROC) && !(e.flags & IPROC)) e.flags = static_cast<uint16_t>((e.flags | EXTRN) & ~LINKD);
    if (e.flags & IPROC) e.flags &= static_cast<uint16_t>(~LINKD);
    if (e.flags & CLSS) public_run = (e.flags & PUBLC) != 0;
    if (public_run) ++count;
  }
  if (count == 0) return;
  // Written beside the old file and renamed over it only when complete.
  core::Replacement file("CLASSDIR");
  if (file.fd() < 0) diag.fatal("could not update CLASSDIR");
  uint8_t head[6] = {'C', 'D', 'I', 'R', static_cast<uint8_t>(count), static_cast<uint8_t>(count >> 8)};
  if (core::write(file.fd(), head, sizeof head) != static_cast<long>(sizeof head))
    diag.fatal("error writing CLASSDIR", "#1");
  Writer out(diag, file.fd());
  for (int pass = 0; pass < 2; ++pass) {
    public_run = false;
    for (int i = 0; i < sym.cache_top; ++i) {
      const Entry& e = sym.entry[i];
      if (e.flags & CLSS) public_run = (e.flags & PUBLC) != 0;
      if (!public_run) continue;
      if (pass == 0) {
        out.word(0, "#2");
        out.word(e.value, "#2");
        out.word(e.size, "#2");
        out.word(e.flags, "#2");
      } else {
        for (const char* s = sym.name(i);; ++s) {
          out.put(static_cast<uint8_t>(*s), "#3");
          if (*s == '\0') break;
        }
      }
    }
  }
  out.flush("#4");
  if (!file.commit()) diag.fatal("could not update CLASSDIR");
}

}  // namespace vek::compiler
