#include "runtime/classlib/viostream.h"

#include <algorithm>
#include <cstring>
#include <string>

#include "runtime/core/core.h"

namespace vek::io {

Stream::~Stream() { release(); }

void Stream::release() {
  if (owns_handle_ && handle_ >= 0) core::close(handle_);
  owns_handle_ = false;
}

int Stream::attach(int handle, char* buffer, size_t size, unsigned flags) {
  release();
  handle_ = handle;
  buffer_ = buffer;
  size_ = size;
  flags_ = flags;
  pos_ = end_ = 0;
  read_failed_ = false;
  return 0;
}

int Stream::attach(int handle, size_t size, unsigned flags) {
  if (!own_buffer_ || own_size_ != size) {
    own_buffer_.reset(new char[size]);
    own_size_ = size;
  }
  return attach(handle, own_buffer_.get(), size, flags);
}

namespace {

// The core open mode for the stream's read and write bits.
int open_handle(const char* path, unsigned flags) {
  static constexpr int kMode[] = {-1, 0, 1, 2};
  int mode = kMode[flags & 3];
  return mode < 0 ? -1 : core::open(path, mode);
}

}  // namespace

int Stream::open(const char* path, char* buffer, size_t size, unsigned flags) {
  int h = open_handle(path, flags);
  if (h < 0) return -1;
  attach(h, buffer, size, flags);
  owns_handle_ = true;
  return 0;
}

int Stream::open(const char* path, size_t size, unsigned flags) {
  int h = open_handle(path, flags);
  if (h < 0) return -1;
  attach(h, size, flags);
  owns_handle_ = true;
  return 0;
}

int Stream::flush() {
  if ((flags_ & kWrite) && (flags_ & kDirty) && pos_ != 0) {
    if (core::write(handle_, buffer_, pos_) != static_cast<long>(pos_)) return -1;
  }
  pos_ = end_ = 0;
  return 0;
}

int Stream::close() {
  if (flush() < 0) return -1;
  core::close(handle_);
  owns_handle_ = false;
  handle_ = -1;
  flags_ = 0;
  return 0;
}

// Switching from reading to writing: the file lies end - pos bytes ahead of
// what the caller has read, so the output would land behind unread input
// and the buffer's old bytes would be written again. Step back and start
// with an empty buffer instead.
bool Stream::to_write() {
  if (!(flags_ & kDirty) && end_ != 0) {
    if (end_ > pos_ && core::seek(handle_, end_ - pos_, 3) < 0) return false;
    pos_ = end_ = 0;
  }
  flags_ |= kDirty;
  return true;
}

// Switching from writing to reading: output still waiting in the buffer is
// written first rather than dropped by the next fill.
bool Stream::to_read() {
  if ((flags_ & kDirty) && (flags_ & kWrite) && pos_ != 0 && flush() < 0) return false;
  flags_ &= ~kDirty;
  return true;
}

int Stream::store(char c) {
  if (pos_ >= size_ && (size_ == 0 || flush() < 0)) return -1;
  buffer_[pos_++] = c;
  return 0;
}

int Stream::put(int ch) {
  if (!to_write()) return -1;
  if ((flags_ & kCrLfOut) && ch == '\n' && store('\r') < 0) return -1;
  if (store(static_cast<char>(ch)) < 0) return -1;
  return ch;
}

long Stream::write(const void* buf, size_t n) {
  if (!to_write()) return -1;
  const bool crlf = flags_ & kCrLfOut;
  const char* p = static_cast<const char*>(buf);
  size_t left = n;
  while (left) {
    if (crlf && *p == '\n') {
      if (store('\r') < 0 || store('\n') < 0) return -1;
      ++p;
      --left;
      continue;
    }
    if (pos_ >= size_ && (size_ == 0 || flush() < 0)) return -1;
    size_t run = std::min(size_ - pos_, left);
    if (crlf) {
      if (const void* lf = std::memchr(p, '\n', run))
        run = static_cast<size_t>(static_cast<const char*>(lf) - p);
    }
    std::memcpy(buffer_ + pos_, p, run);
    pos_ += run;
    p += run;
    left -= run;
  }
  return static_cast<long>(n);
}

long Stream::writes(const char* s) {
  int n = str::length(s);
  return n < 0 ? -1 : write(s, static_cast<size_t>(n));
}

long Stream::writef(const char* fmt, str::Args args) {
  // Most messages and listing lines fit a small buffer; a text that may
  // have been cut there is formatted again without the bound.
  char line[256];
  str::nformat(line, sizeof line, fmt, args);
  size_t n = std::strlen(line);
  if (n + 1 < sizeof line) return write(line, n);
  return write(str::format(fmt, args));
}

long Stream::writef(const char* fmt, std::initializer_list<str::Arg> args) {
  return writef(fmt, str::Args(args.begin(), args.size()));
}

long Stream::fill() {
  if (!(flags_ & kRead)) return 0;
  long n = core::read(handle_, buffer_, size_);
  if (n <= 0) flags_ |= kEof;
  if (n < 0) {
    read_failed_ = true;
    return -1;
  }
  pos_ = 0;
  end_ = static_cast<size_t>(n);
  return n;
}

int Stream::get() {
  if (!to_read()) return -1;
  for (;;) {
    if (flags_ & kEof) return -1;
    if (pos_ >= end_ && fill() < 1) return -1;
    unsigned char c = static_cast<unsigned char>(buffer_[pos_++]);
    if (!((flags_ & kCrLfIn) && c == '\r')) return c;
  }
}

long Stream::transfer(char* buf, size_t n, bool line) {
  size_t i = 0;
  if (to_read()) {
    const bool crlf = flags_ & kCrLfIn;
    while (i < n) {
      if (pos_ >= end_ && fill() < 1) break;
      if (!crlf && !line) {
        size_t run = std::min(n - i, end_ - pos_);
        std::memcpy(buf + i, buffer_ + pos_, run);
        i += run;
        pos_ += run;
        continue;
      }
      char c = buffer_[pos_++];
      if (crlf && c == '\r') continue;
      buf[i++] = c;
      if (line && c == '\n') break;
    }
  }
  if (line) buf[i] = '\0';
  return static_cast<long>(i);
}

long Stream::read(void* buf, size_t n) { return transfer(static_cast<char*>(buf), n, false); }

long Stream::reads(char* buf, size_t n) { return transfer(buf, n, true); }

int Stream::seek(uint64_t where, int how) {
  if (flags_ & kDirty) {
    if (flush() < 0) return -1;
  } else {
    // The file position lies this far ahead of the caller's.
    uint64_t ahead = end_ > pos_ ? end_ - pos_ : 0;
    if (how == 1) {
      if (where >= ahead) {
        where -= ahead;
      } else {
        where = ahead - where;
        how = 3;
      }
    } else if (how == 3) {
      where += ahead;
    }
    flush();
  }
  return core::seek(handle_, where, how);
}

}  // namespace vek::io
