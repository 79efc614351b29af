// The iostream class: a buffer between a tool and a file handle, filled and
// emptied a whole buffer at a time, with optional CR LF conversion.
//
//   io::Stream out;                 // standard output, 1024-byte buffer
//   out.attach(1, 1024, io::kWrite);
//   out.writef("%S: %D\n", {name, count});
//   if (out.flush() < 0) ...        // "file write error"
//
// Nothing is flushed implicitly: a tool flushes or closes its output and
// reports the failure itself. A Stream that opened its file closes the
// handle (without flushing) when it is destroyed.
#pragma once

#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <memory>
#include <string_view>

#include "runtime/classlib/vstring.h"

namespace vek::io {

// Mode bits, set by the caller.
inline constexpr unsigned kRead = 0x001;
inline constexpr unsigned kWrite = 0x002;
inline constexpr unsigned kCrLfIn = 0x004;   // reading drops every CR
inline constexpr unsigned kCrLfOut = 0x008;  // writing puts a CR before every LF
// State bits, kept by the stream.
inline constexpr unsigned kEof = 0x100;    // a fill got 0 bytes or failed
inline constexpr unsigned kDirty = 0x200;  // the last operation was a write

class Stream {
 public:
  Stream() = default;
  ~Stream();
  Stream(const Stream&) = delete;
  Stream& operator=(const Stream&) = delete;

  // Uses `handle` through the caller's buffer of `size` bytes, or through a
  // buffer of its own. Returns 0.
  int attach(int handle, char* buffer, size_t size, unsigned flags);
  int attach(int handle, size_t size, unsigned flags);
  // Opens path for reading (flags & 3 == 1), creating or truncating it
  // (2), or reading and writing an existing file (3); -1 when flags name
  // neither reading nor writing or the file cannot be opened.
  int open(const char* path, char* buffer, size_t size, unsigned flags);
  int open(const char* path, size_t size, unsigned flags);

  // Writes the waiting output: 0, or -1 when the file takes fewer bytes
  // (the bytes stay in the buffer). On a stream that was read it discards
  // the unread input.
  int flush();
  // Flushes and closes the handle: 0, or -1 (handle left open) when the
  // flush fails. Afterwards the flags are 0.
  int close();

  // ch, or -1 on a write error.
  int writec(int ch) {
    if ((flags_ & kDirty) && pos_ < size_ && !(ch == '\n' && (flags_ & kCrLfOut))) {
      buffer_[pos_++] = static_cast<char>(ch);
      return ch;
    }
    return put(ch);
  }
  // n, or -1 on a write error.
  long write(const void* buf, size_t n);
  long write(std::string_view s) { return write(s.data(), s.size()); }
  // The length of s, or -1 (also when s has no NUL within 32767 bytes).
  long writes(const char* s);
  // Writes the text of str::format; its result is that of write.
  long writef(const char* fmt, std::initializer_list<str::Arg> args = {});
  long writef(const char* fmt, str::Args args);

  // The next byte (0 to 255), or -1 at the end of the file or on an error.
  int readc() {
    // The end-of-file flag answers -1 even while bytes are left in the buffer.
    if (pos_ < end_ && !(flags_ & (kDirty | kEof))) {
      unsigned char c = static_cast<unsigned char>(buffer_[pos_]);
      if (!(c == '\r' && (flags_ & kCrLfIn))) {
        ++pos_;
        return c;
      }
    }
    return get();
  }
  // Up to n bytes; the count stored (short at the end or on an error).
  long read(void* buf, size_t n);
  // A line of at most n bytes, the LF included, and a NUL (so buf needs
  // n + 1 bytes); the count stored without the NUL, 0 at the end.
  long reads(char* buf, size_t n);
  template <size_t N>
  long reads(char (&buf)[N]) {
    return reads(buf, N - 1);
  }
  bool eof() const { return flags_ & kEof; }
  // True once a read from the file failed, which eof() alone cannot tell
  // from the end of the file.
  bool failed() const { return read_failed_; }

  // Moves the file position as core::seek does (how 0 from the start, 1
  // forward, 2 back from the end, 3 back), counted from the position the
  // caller has reached in the buffer. The end-of-file flag stays.
  int seek(uint64_t where, int how);

  int handle() const { return handle_; }
  unsigned flags() const { return flags_; }

 private:
  int put(int ch);
  int get();
  long fill();
  long transfer(char* buf, size_t n, bool line);
  int store(char c);
  bool to_read();
  bool to_write();
  void release();

  int handle_ = -1;
  char* buffer_ = nullptr;
  size_t size_ = 0;
  unsigned flags_ = 0;
  size_t pos_ = 0, end_ = 0;
  std::unique_ptr<char[]> own_buffer_;
  size_t own_size_ = 0;
  bool owns_handle_ = false;
  bool read_failed_ = false;
};

}  // namespace vek::io
