// The text segment as the passes produce it: the text position, and in
// pass 2 the code bytes on the output.
#pragma once

#include <cstdint>

#include "codegen/templates.h"
#include "runtime/classlib/viostream.h"

namespace vek::codegen {

class Text {
 public:
  static constexpr uint16_t kStart = 16;  // behind the start-up stub
  static constexpr uint32_t kLimit = 0xFFEF;

  // Starts a pass at the text position behind the stub, or at `at`; out is
  // null in pass 1.
  void begin(io::Stream* out, uint32_t at = kStart) {
    position_ = at;
    out_ = out;
  }
  uint32_t position() const { return position_; }
  io::Stream* output() const { return out_; }

  void byte(uint8_t b) {
    if (position_ >= kLimit) fail_overflow();
    ++position_;
    if (out_ && out_->writec(b) < 0) fail_write();
  }
  void emit(const Template& t, uint16_t p = 0, uint16_t q = 0, uint8_t b = 0);
  // A near call or jump to `target`, relative to the end of the instruction.
  void branch(const Template& t, uint16_t target) {
    emit(t, static_cast<uint16_t>(target - (position_ + 3)));
  }
  // A short conditional jump over `displacement` bytes.
  void jump_if(uint8_t opcode, uint8_t displacement) {
    byte(opcode);
    byte(displacement);
  }
  // Library code copied as it is (written by the caller in pass 2).
  void advance(uint32_t n);

 private:
  [[noreturn]] static void fail_overflow();
  [[noreturn]] static void fail_write();
  uint32_t position_ = kStart;
  io::Stream* out_ = nullptr;
};

}  // namespace vek::codegen
