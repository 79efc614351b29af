#include "codegen/reader.h"

#include "codegen/messages.h"

namespace vek::codegen {

void Reader::begin(int in, int copy) {
  in_.emplace(in, vcode::Past::Report);
  copy_.reset();
  if (copy >= 0) in_->copy_to(&copy_.emplace(copy));
  pushed_ = false;
}

void Reader::flush_copy() {
  if (copy_ && !copy_->flush()) fail(Message::FileWriteError);
}

void Reader::cut() {
  if (in_->copy_failed()) fail(Message::FileWriteError);
  fail(Message::UnexpectedEnd);
}

int Reader::opcode() {
  pushed_ = false;
  int c = in_->get();
  if (c < 0 && in_->copy_failed()) fail(Message::FileWriteError);
  return c;
}

void Reader::push_back(int c) {
  if (c < 0) return;
  in_->unget();
  pushed_ = true;
}

uint16_t Reader::word() {
  uint16_t w;
  if (in_->word(w) != vcode::Status::Ok) cut();
  return w;
}

void Reader::operands(uint8_t byte, Instruction& insn) {
  if (!vcode::valid(byte)) fail(Message::InvalidOpcode);
  vcode::Head h{byte};
  if (in_->operands(h) != vcode::Status::Ok) cut();
  insn.byte = byte;
  insn.number = h.number();
  insn.a = h.a;
  insn.b = h.b;
  insn.count = 0;
  if (int n = vcode::byte_count(h); n >= 0) {
    if (n > vcode::kCodegenStringMax) fail(Message::StringTooLong);
    if (in_->bytes(insn.bytes, static_cast<size_t>(n)) != vcode::Status::Ok) cut();
    insn.count = static_cast<uint16_t>(n);
  }
  insn.bytes[insn.count] = '\0';
}

}  // namespace vek::codegen
