#include "compiler/emitter.h"

#include <algorithm>

#include "runtime/core/core.h"

namespace vek::compiler {

// A module that did not reach standard output must not pass for written.
void Emitter::write_buffer() {
  if (core::write(fd_, buf_, static_cast<size_t>(fill_)) != fill_) diag_.fatal("file write error");
  fill_ = 0;
}

void Emitter::put(uint8_t b) {
  if (fill_ == kBufferSize) write_buffer();
  buf_[fill_++] = b;
}

void Emitter::write_pending() {
  for (int i = 0; i < pending_.length; ++i) put(pending_.bytes[i]);
  pending_.length = 0;
}

void Emitter::start(vcode::Op o) {
  write_pending();
  pending_.bytes[0] = vcode::code(o);
  pending_.length = 1;
}

void Emitter::word(int w) {
  pending_.bytes[pending_.length++] = static_cast<uint8_t>(w);
  pending_.bytes[pending_.length++] = static_cast<uint8_t>(w >> 8);
}

void Emitter::op(vcode::Op o) { start(o); }

void Emitter::op(vcode::Op o, int a) {
  start(o);
  word(a);
}

void Emitter::op(vcode::Op o, int a, int b) {
  start(o);
  word(a);
  word(b);
}

void Emitter::counted(vcode::Op o, const char* bytes, int n) {
  write_pending();
  put(vcode::code(o));
  put_word(n);
  for (int i = 0; i < n; ++i) put(static_cast<uint8_t>(bytes[i]));
}

void Emitter::named(vcode::Op o, int a, std::string_view name) { named(o, a, name, {}); }

void Emitter::named(vcode::Op o, int a, std::string_view left, std::string_view right) {
  // A name operand holds at most 255 bytes.
  char buf[255];
  size_t n = std::min(left.size(), sizeof buf);
  std::copy_n(left.data(), n, buf);
  if (!right.empty() && n < sizeof buf) {
    buf[n++] = '_';
    size_t m = std::min(right.size(), sizeof buf - n);
    std::copy_n(right.data(), m, buf + n);
    n += m;
  }
  write_pending();
  put(vcode::code(o));
  put_word(a);
  put_word(static_cast<int>(n));
  for (size_t i = 0; i < n; ++i) put(static_cast<uint8_t>(buf[i]));
}

Pending Emitter::take_pending() {
  Pending p = pending_;
  pending_.length = 0;
  return p;
}

void Emitter::finish() {
  write_pending();
  if (fill_) write_buffer();
}

int Emitter::next(uint16_t& counter, const char* message) {
  if (counter == 0) diag_.fatal(message);
  return counter++;
}

int Emitter::new_label() { return next(labels_, "out of labels"); }
int Emitter::new_external() { return next(externals_, "out of external labels"); }
int Emitter::new_interface_ref() { return next(interface_refs_, "out of interface labels"); }
int Emitter::new_interface_id() { return next(interface_ids_, "out of interface IDs"); }

}  // namespace vek::compiler
