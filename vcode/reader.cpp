/*
 * Decodes Vcode from a file descriptor or from bytes in memory. The decoding methods take their
 * bytes through get() and build on each other: read() uses head() and bytes(), and head() uses
 * opcode() and operands(). A status other than Ok stops the step and is handed up.
 */
#include "vcode/reader.h"

#include <unistd.h>

#include <algorithm>
#include <cassert>
#include <cerrno>
#include <cstring>

#include "vcode/vcode.h"

namespace vek::vcode {

Reader::Reader(int fd, Past past, size_t size) : fd_(fd), past_(past), own_(kUnget + size) {
  buf_ = own_.data();
  // The buffer starts empty at kUnget; the room before it is for bytes that unget() may want back.
  lo_ = pos_ = end_ = kUnget;
}

Reader::Reader(std::string_view bytes, Past past)
    : past_(past), buf_(reinterpret_cast<const uint8_t*>(bytes.data())), end_(bytes.size()) {}

// Expects pos_ to have reached end_, since bytes not yet read would be dropped.
bool Reader::refill() {
  if (ended_ || fd_ < 0) {
    ended_ = true;
    return false;
  }
  // The last bytes stay before the new ones, for unget().
  size_t keep = std::min(kUnget, pos_ - lo_);
  std::memmove(own_.data() + kUnget - keep, own_.data() + pos_ - keep, keep);
  lo_ = kUnget - keep;
  pos_ = end_ = kUnget;
  ssize_t n;
  do {
    n = ::read(fd_, own_.data() + kUnget, own_.size() - kUnget);
  } while (n < 0 && errno == EINTR);
  // Zero is the end of the input and a negative n an error; both end the reading, and failed_
  // tells them apart.
  if (n <= 0) {
    failed_ = n < 0;
    ended_ = true;
    return false;
  }
  end_ = kUnget + static_cast<size_t>(n);
  return true;
}

int Reader::copy(uint8_t c) {
  copied_ = position_;
  copy_->byte(c);
  if (!copy_->failed()) return c;
  copy_failed_ = ended_ = true;
  // Drops what is still buffered, so that a failed copy leaves nothing more to read.
  end_ = pos_;
  return -1;
}

void Reader::copy_to(Writer* copy) {
  copy_ = copy;
  copied_ = position_;
}

void Reader::unget(size_t n) {
  assert(n <= pos_ - lo_);
  pos_ -= n;
  position_ -= n;
}

Header Reader::header(size_t limit, std::string* line) {
  if (line) line->clear();
  int c = get();
  if (c < 0) return Header::Empty;
  if (c != '#') {
    unget();
    return Header::None;
  }
  if (line) line->assign(1, '#');
  // The "#" has index 0, so with a limit of 256 the LF may stand at index 255 at the latest.
  for (size_t i = 1; i < limit; ++i) {
    c = get();
    if (c < 0) return Header::TooLong;
    if (c == '\n') return Header::Line;
    if (line) line->push_back(static_cast<char>(c));
  }
  return Header::TooLong;
}

Status Reader::opcode(Head& h) {
  int c = get();
  if (c < 0) return Status::End;
  h = {static_cast<uint8_t>(c), 0, 0};
  return valid(h.op) ? Status::Ok : Status::Invalid;
}

Status Reader::word(uint16_t& w) {
  int lo = get();
  int hi = lo < 0 ? -1 : get();
  // The low byte comes first: 2C 01 gives 012Ch, which is 300. A missing byte becomes kMissing.
  w = static_cast<uint16_t>((lo < 0 ? kMissing : lo) | (hi < 0 ? kMissing : hi) << 8);
  return hi < 0 ? cut() : Status::Ok;
}

Status Reader::operand(Head& h, int i) {
  if (i >= layout(h.op).words) return Status::Ok;
  return word(i == 0 ? h.a : h.b);
}

Status Reader::operands(Head& h) {
  Status s = operand(h, 0);
  return s == Status::Ok ? operand(h, 1) : s;
}

Status Reader::head(Head& h) {
  Status s = opcode(h);
  return s == Status::Ok ? operands(h) : s;
}

Status Reader::read(Insn& insn) {
  insn.bytes.clear();
  Status s = head(insn);
  if (s != Status::Ok) return s;
  int n = byte_count(insn);
  // A negative count means the instruction has no byte string; 0 means an empty one.
  return n < 0 ? Status::Ok : bytes(insn.bytes, static_cast<size_t>(n));
}

Status Reader::bytes(void* to, size_t n) {
  auto* p = static_cast<uint8_t*>(to);
  for (size_t i = 0; i < n; ++i) {
    int c = get();
    if (c < 0) {
      std::memset(p + i, kMissing, n - i);
      return cut();
    }
    p[i] = static_cast<uint8_t>(c);
  }
  return Status::Ok;
}

Status Reader::bytes(std::string& to, size_t n) {
  to.clear();
  to.reserve(n);
  for (size_t i = 0; i < n; ++i) {
    int c = get();
    if (c < 0) {
      // Only Fill pads to n bytes here; otherwise the string keeps just the bytes that came.
      if (past_ == Past::Fill) to.append(n - i, static_cast<char>(kMissing));
      return cut();
    }
    to.push_back(static_cast<char>(c));
  }
  return Status::Ok;
}

Status Reader::skip(size_t n) {
  for (size_t i = 0; i < n; ++i)
    if (get() < 0) return cut();
  return Status::Ok;
}

}  // namespace vek::vcode
