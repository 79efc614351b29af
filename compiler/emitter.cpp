/*
 * Holds back the newest plain instruction so that the parser can still alter or drop it, and hands
 * instructions to the Vcode writer in order. start() writes the old instruction before storing a
 * new one, and the string and name directives flush it before writing themselves. Write failures
 * end the run through check_written().
 */
#include "compiler/emitter.h"

#include <algorithm>

namespace vek::compiler {

void Emitter::check_written() {
  if (out_.failed()) diag_.fatal("file write error");
}

void Emitter::write_pending() {
  if (!pending_.set) return;
  out_.head(pending_.head);
  pending_.set = false;
  check_written();
}

void Emitter::start(vcode::Op o, int a, int b) {
  write_pending();
  pending_.head = {vcode::code(o), static_cast<uint16_t>(a), static_cast<uint16_t>(b)};
  pending_.set = true;
}

void Emitter::op(vcode::Op o) { start(o, 0, 0); }
void Emitter::op(vcode::Op o, int a) { start(o, a, 0); }
void Emitter::op(vcode::Op o, int a, int b) { start(o, a, b); }

void Emitter::counted(vcode::Op o, const char* bytes, int n) {
  write_pending();
  out_.str(o, std::string_view(bytes, static_cast<size_t>(n)));
  check_written();
}

void Emitter::named(vcode::Op o, int a, std::string_view name) { named(o, a, name, {}); }

void Emitter::named(vcode::Op o, int a, std::string_view left, std::string_view right) {
  char buf[vcode::kNameMax];
  size_t n = std::min(left.size(), sizeof buf);
  std::copy_n(left.data(), n, buf);
  // The joining underscore needs room too: a left part that fills the buffer drops the right part,
  // and an overlong right part is cut to fit.
  if (!right.empty() && n < sizeof buf) {
    buf[n++] = '_';
    size_t m = std::min(right.size(), sizeof buf - n);
    std::copy_n(right.data(), m, buf + n);
    n += m;
  }
  write_pending();
  out_.name(o, static_cast<uint16_t>(a), std::string_view(buf, n));
  check_written();
}

Pending Emitter::take_pending() {
  Pending p = pending_;
  pending_.set = false;
  return p;
}

void Emitter::finish() {
  write_pending();
  // Buffered bytes may fail only when they are flushed, so the check has to come last.
  out_.flush();
  check_written();
}

int Emitter::next(uint16_t& counter, const char* message) {
  // After handing out 65535 the 16-bit counter wraps to 0, which here means exhausted.
  if (counter == 0) diag_.fatal(message);
  return counter++;
}

int Emitter::new_label() { return next(labels_, "out of labels"); }
int Emitter::new_external() { return next(externals_, "out of external labels"); }
int Emitter::new_interface_ref() { return next(interface_refs_, "out of interface labels"); }
int Emitter::new_interface_id() { return next(interface_ids_, "out of interface IDs"); }

}  // namespace vek::compiler
