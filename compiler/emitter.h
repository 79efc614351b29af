// The emission layer: every byte of the module goes through the Vcode
// writer's 512-byte buffer, behind one pending instruction that the parser
// may inspect, change, discard, or set aside and put back.
#pragma once

#include <cstdint>
#include <string_view>

#include "compiler/diagnostics.h"
#include "vcode/vcode.h"

namespace vek::compiler {

struct Pending {
  vcode::Head head;
  bool set = false;
};

class Emitter {
 public:
  Emitter(Diagnostics& diag, int fd) : diag_(diag), out_(fd, kBufferSize) {}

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
  int pending_code() const { return pending_.set ? pending_.head.op : -1; }
  bool pending_is(vcode::Op o) const { return pending_code() == vcode::code(o); }
  void set_pending_op(vcode::Op o) { pending_.head.op = vcode::code(o); }
  void discard_pending() { pending_.set = false; }
  // Takes the pending instruction away (nothing is pending afterwards).
  Pending take_pending();
  // Makes a taken instruction pending again, in place of whatever is.
  void restore_pending(const Pending& p) { pending_ = p; }
  void write_pending();
  // Writes the pending instruction and the buffer to the output.
  void finish();

  int new_label();
  int new_external();
  int new_interface_ref();
  int new_interface_id();

  bool debug = false;  // LINE and symbol directives are written

 private:
  void start(vcode::Op o, int a, int b);
  // A module that did not reach standard output must not pass for written.
  void check_written();
  int next(uint16_t& counter, const char* message);

  static constexpr size_t kBufferSize = 512;
  Diagnostics& diag_;
  vcode::Writer out_;
  Pending pending_;
  uint16_t labels_ = 2, externals_ = 1, interface_refs_ = 1, interface_ids_ = 1;
};

}  // namespace vek::compiler
