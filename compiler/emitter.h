// The emission layer: every byte of the module goes through a 512-byte
// output buffer, behind one pending instruction that the parser may inspect,
// change, discard, or set aside and put back.
#pragma once

#include <cstdint>
#include <string_view>

#include "compiler/diagnostics.h"
#include "vcode/vcode.h"

namespace vek::compiler {

struct Pending {
  uint8_t bytes[9];
  uint8_t length = 0;
};

class Emitter {
 public:
  Emitter(Diagnostics& diag, int fd) : diag_(diag), fd_(fd) {}

  // Instructions with no, one or two word operands: the pending instruction
  // is written out and the new one becomes pending.
  void op(vcode::Op o);
  void op(vcode::Op o, int a);
  void op(vcode::Op o, int a, int b);
  // STR and LIB: a counted byte string, written out at once.
  void counted(vcode::Op o, const char* bytes, int n);
  // PUB, EXT, IPROC, IREF and the symbol directives: a word and a name, or
  // two names joined by an underscore.
  void named(vcode::Op o, int a, std::string_view name);
  void named(vcode::Op o, int a, std::string_view left, std::string_view right);

  // The opcode byte of the pending instruction, or −1 when none is pending.
  int pending_code() const { return pending_.length ? pending_.bytes[0] : -1; }
  bool pending_is(vcode::Op o) const { return pending_code() == vcode::code(o); }
  void set_pending_op(vcode::Op o) { pending_.bytes[0] = vcode::code(o); }
  void discard_pending() { pending_.length = 0; }
  // Takes the pending instruction away (nothing is pending afterwards).
  Pending take_pending();
  // Makes a taken instruction pending again, in place of whatever is.
  void restore_pending(const Pending& p) { pending_ = p; }
  void write_pending();
  void write_buffer();
  // Writes the pending instruction and the buffer to the output.
  void finish();

  int new_label();
  int new_external();
  int new_interface_ref();
  int new_interface_id();

  bool debug = false;  // LINE and symbol directives are written

 private:
  void put(uint8_t b);
  void put_word(int w) {
    put(static_cast<uint8_t>(w));
    put(static_cast<uint8_t>(w >> 8));
  }
  void start(vcode::Op o);
  void word(int w);
  int next(uint16_t& counter, const char* message);

  static constexpr int kBufferSize = 512;
  Diagnostics& diag_;
  int fd_;
  uint8_t buf_[kBufferSize];
  int fill_ = 0;
  Pending pending_;
  uint16_t labels_ = 2, externals_ = 1, interface_refs_ = 1, interface_ids_ = 1;
};

}  // namespace vek::compiler
