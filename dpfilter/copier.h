// Reading Vcode instruction by instruction and copying it byte for byte,
// with the input position that messages show. Writing can be switched off:
// the instructions are then read as usual, but nothing reaches the output.
#pragma once

#include <cstdint>

#include "vcode/reader.h"
#include "vcode/vcode.h"

namespace vek::dpfilter {

// An opcode byte with the operand words that the byte says follow it.
using Head = vcode::Head;

class Copier {
 public:
  Copier(int from, int to) : in_(from, vcode::Past::Report), out_(to) {}

  uint64_t position() const { return in_.position(); }
  // The next opcode byte, or −1 at the end of the input.
  int opcode();
  // The next opcode byte without consuming it, or −1 at the end.
  int peek();
  // Reads the operand words of the instruction whose opcode byte was read.
  Head operands(uint8_t op);
  // Writes the instruction and copies its byte string, if it has one.
  void copy(const Head& head);
  void flush();

  bool writing = true;

 private:
  [[noreturn]] void cut();
  [[noreturn]] static void write_error();

  vcode::Reader in_;
  vcode::Writer out_;
};

}  // namespace vek::dpfilter
