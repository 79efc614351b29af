#include "codegen/libraries.h"

#include <algorithm>
#include <cstring>
#include <string_view>

#include "runtime/core/core.h"
#include "runtime/core/state_file.h"
#include "codegen/messages.h"
#include "runtime/classlib/vstring.h"

namespace vek::codegen {

namespace {

constexpr std::string_view kSignature = "VEKLIB";
constexpr long kHalf = Libraries::kWindow / 2;

// Reads until n bytes came or the file ends; -1 on a read error.
long read_full(int fd, uint8_t* buf, long n) {
  long got = 0;
  while (got < n) {
    long r = core::read(fd, buf + got, static_cast<size_t>(n - got));
    if (r < 0) return -1;
    if (r == 0) break;
    got += r;
  }
  return got;
}

// Returns the offset of the first match, or of the final one when last is set, and -1 when the n
// bytes hold none.
long find_signature(const uint8_t* buf, long n, bool last) {
  long found = -1;
  for (long i = 0; i + static_cast<long>(kSignature.size()) <= n; ++i) {
    if (std::memcmp(buf + i, kSignature.data(), kSignature.size()) == 0) {
      found = i;
      if (!last) break;
    }
  }
  return found;
}

// Owns a descriptor, so that it is closed on every return and also when fail throws. Copying is
// deleted because two owners would close it twice.
class File {
 public:
  explicit File(int fd) : fd_(fd) {}
  ~File() {
    if (fd_ >= 0) core::close(fd_);
  }
  File(const File&) = delete;
  File& operator=(const File&) = delete;
  int fd() const { return fd_; }

 private:
  int fd_;
};

// Placing a library reads at most this far into its file: by then the
// copied code has passed the end of the text segment.
constexpr size_t kHeadMax = Text::kLimit + Libraries::kWindow;

// Up to n bytes of `bytes` from `at` into buf, as a read of the file there
// would give them.
long take(const std::vector<uint8_t>& bytes, size_t at, uint8_t* buf, long n) {
  if (at >= bytes.size()) return 0;
  const long got = std::min(n, static_cast<long>(bytes.size() - at));
  std::memcpy(buf, bytes.data() + at, static_cast<size_t>(got));
  return got;
}

}  // namespace

// Entries of -1 mark interface IDs without a procedure, which mapped turns into null.
void Libraries::clear() {
  count_ = used_ = 0;
  for (int16_t& m : map_) m = -1;
}

void Libraries::load(bool pass2, Text& text) {
  if (pass2) {
    for (const Image& image : images_) place(image, true, text);
    return;
  }
  images_.clear();
  char list[kListSize];
  long n = 0;
  {
    // Never a wait on a FIFO at the name; anything but a file is refused.
    File f(core::open_state_file("LIBDIR"));
    if (f.fd() == core::kNotRegular) fail(Message::CannotOpenLibdir);
    if (f.fd() < 0) return;  // no libraries
    n = read_full(f.fd(), reinterpret_cast<uint8_t*>(list), kListSize);
    if (n < 0) n = 0;
  }
  if (n >= kListSize - 1) fail(Message::TooManyLibraries);
  std::string vekdir = core::getenv("VEKDIR").value_or("");
  for (long i = 0; i < n;) {
    long end = i;
    while (end < n && list[end] != '\n' && list[end] != '\r') ++end;
    std::string_view name(list + i, static_cast<size_t>(end - i));
    i = end + 1;
    if (name.empty()) continue;
    std::string path = str::format("%S/lib/%S.x", {vekdir, name});
    if (path.size() >= 255) fail(Message::LibraryPathTooLong, path);
    std::string local = std::string(name) + ".x";
    Image& image = images_.emplace_back();
    if (!read(local, image) && !read(path, image)) fail(Message::NoSuchLibrary, local);
    place(image, false, text);
  }
}

bool Libraries::read(const std::string& path, Image& image) {
  File f(core::open_state_file(path.c_str()));
  if (f.fd() < 0) return false;
  image.path = path;
  image.head.resize(kHeadMax);
  long n = read_full(f.fd(), image.head.data(), static_cast<long>(kHeadMax));
  if (n < 0) fail(Message::FileReadError, path);
  image.head.resize(static_cast<size_t>(n));
  if (n < kWindow) return true;
  // The signature and the name list lie within the last 1024 bytes.
  image.tail.resize(kWindow);
  if (static_cast<size_t>(n) < kHeadMax) {
    std::memcpy(image.tail.data(), image.head.data() + n - kWindow, kWindow);
  } else if (core::seek(f.fd(), kWindow, 2) < 0 || read_full(f.fd(), image.tail.data(), kWindow) < kWindow) {
    fail(Message::FileReadError, path);
  }
  return true;
}

void Libraries::place(const Image& image, bool pass2, Text& text) {
  const std::string& path = image.path;
  long n = take(image.head, 0, window_, kWindow);
  if (n == kWindow) n = take(image.tail, 0, window_, kWindow);
  long signature = find_signature(window_, n, true);
  if (signature < 0) fail(Message::CorruptLibrary, path);

  const uint32_t base = text.position();
  int names = 0;
  if (pass2) {
    for (long e = signature + static_cast<long>(kSignature.size());; ++names) {
      if (e >= n) fail(Message::CorruptLibrary, path);
      int length = window_[e];
      if (length == 0) break;
      // An entry is its length byte, the name and a NUL, all within the bytes read.
      if (length < 2 || e + length > n) fail(Message::CorruptLibrary, path);
      add(static_cast<uint16_t>(base + 3), static_cast<uint16_t>(2 * names), window_ + e + 1,
          static_cast<size_t>(length - 2));
      e += length;
    }
  }

  n = take(image.head, 0, window_, kWindow);
  size_t at = static_cast<size_t>(n);  // where the next bytes of the file come from
  if (pass2) {
    if (6 + 2 * names > n) fail(Message::CorruptLibrary, path);
    for (int k = 0; k < names; ++k) {
      uint8_t* w = window_ + 6 + 2 * k;
      uint16_t v = static_cast<uint16_t>((w[0] | w[1] << 8) + base);
      w[0] = static_cast<uint8_t>(v);
      w[1] = static_cast<uint8_t>(v >> 8);
    }
  }

  io::Stream* out = pass2 ? text.output() : nullptr;
  auto write = [&](long count) {
    if (out && out->write(window_, static_cast<size_t>(count)) < 0) fail(Message::FileWriteError);
    text.advance(static_cast<uint32_t>(count));
  };
  for (;;) {
    long s = find_signature(window_, n, false);
    if (s >= 0) {
      write(s);
      return;
    }
    if (n < kWindow) fail(Message::MissingSignature);
    write(kHalf);
    std::memmove(window_, window_ + kHalf, kHalf);
    long more = take(image.head, at, window_ + kHalf, kHalf);
    at += static_cast<size_t>(more);
    n = kHalf + more;
  }
}

void Libraries::add(uint16_t call, uint16_t selector, const uint8_t* name, size_t length) {
  if (used_ + static_cast<long>(length) + 1 >= kNameSpace) fail(Message::TooManyLibraryNames);
  if (count_ == kProcedures) fail(Message::TooManyProcedures);
  std::memcpy(names_ + used_, name, length);
  names_[used_ + length] = '\0';
  procedures_[count_++] = {call, selector, static_cast<uint16_t>(used_), static_cast<uint16_t>(length)};
  used_ += static_cast<int>(length) + 1;
}

// The first match wins, so of two procedures with equal names the one loaded earlier is bound.
// Binding an ID again replaces its entry.
void Libraries::bind(uint16_t id, const char* name, uint16_t length) {
  std::string_view wanted(name, length);
  for (int i = 0; i < count_; ++i) {
    const Procedure& p = procedures_[i];
    if (std::string_view(names_ + p.name, p.length) != wanted) continue;
    if (id >= kInterfaces) fail(Message::InterfaceIdOutOfRange, wanted);
    map_[id] = static_cast<int16_t>(i);
    return;
  }
  fail(Message::UnresolvedProcedure, wanted);
}

}  // namespace vek::codegen
