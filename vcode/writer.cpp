/*
 * Serialises instruction heads and their trailing bytes to memory or a file descriptor. What the
 * encoding methods produce goes through raw, which picks the sink. A failed write is only
 * remembered, and flush reports it.
 */
#include "vcode/vcode.h"

#include <unistd.h>

#include <algorithm>
#include <cerrno>

namespace vek::vcode {

size_t encode(const Head& h, uint8_t* out) {
  Layout l = layout(h.op);
  size_t n = 0;
  auto word = [&](uint16_t w) {
    // Low byte first: 0x1234 goes out as 34 12.
    out[n++] = static_cast<uint8_t>(w);
    out[n++] = static_cast<uint8_t>(w >> 8);
  };
  out[n++] = h.op;
  if (l.words >= 1) word(h.a);
  if (l.words == 2) word(h.b);
  return n;
}

Writer& Writer::head(const Head& h) {
  uint8_t bytes[kHeadBytes];
  return raw(bytes, encode(h, bytes));
}

Writer& Writer::insn(const Insn& i) {
  head(i);
  if (byte_count(i) >= 0) raw(i.bytes);
  return *this;
}

Writer& Writer::str(Op o, std::string_view bytes) {
  return head({code(o), static_cast<uint16_t>(bytes.size()), 0}).raw(bytes);
}

Writer& Writer::name(Op o, uint16_t a, std::string_view bytes) {
  return head({code(o), a, static_cast<uint16_t>(bytes.size())}).raw(bytes);
}

Writer& Writer::raw(const void* bytes, size_t n) {
  const char* p = static_cast<const char*>(bytes);
  if (fd_ < 0) {
    buf_.append(p, n);
  } else if (size_ == 0) {
    write_out(p, n);
  } else {
    // flush empties the buffer even after a failure, so each pass has room and the loop ends. With
    // size_ 4 and 3 bytes held, n = 6 goes in as 1, 4, 1.
    while (n) {
      if (buf_.size() == size_) flush();
      size_t k = std::min(n, size_ - buf_.size());
      buf_.append(p, k);
      p += k;
      n -= k;
    }
  }
  return *this;
}

void Writer::write_out(const char* p, size_t n) {
  size_t done = 0;
  // A short write resumes at done; once failed_ is set, later calls write nothing.
  while (done < n && !failed_) {
    ssize_t k = ::write(fd_, p + done, n - done);
    if (k < 0 && errno == EINTR) continue;
    if (k <= 0)
      failed_ = true;
    else
      done += static_cast<size_t>(k);
  }
}

bool Writer::flush() {
  if (fd_ >= 0) {
    write_out(buf_.data(), buf_.size());
    buf_.clear();
  }
  return !failed_;
}

}  // namespace vek::vcode
