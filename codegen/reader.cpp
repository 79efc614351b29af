/*
 * Splits the input into instructions in two steps, opcode then operands, holding at most one
 * instruction read ahead. peek fills the held one, the next opcode call hands out its byte, and
 * the operands call after it copies the rest and frees the slot. A failed copy or a cut-off
 * operand ends in a thrown Failure.
 */
#include "codegen/reader.h"

#include "codegen/messages.h"

namespace vek::codegen {

void Reader::begin(int in, int copy) {
  in_.emplace(in, vcode::Past::Report);
  copy_.reset();
  if (copy >= 0) in_->copy_to(&copy_.emplace(copy));
  pushed_ = false;
  held_state_ = Held::None;
}

void Reader::flush_copy() {
  if (copy_ && !copy_->flush()) fail(Message::FileWriteError);
}

void Reader::cut() {
  if (in_->copy_failed()) fail(Message::FileWriteError);
  fail(Message::UnexpectedEnd);
}

int Reader::opcode() {
  if (held_state_ == Held::Ahead) {
    held_state_ = Held::Opcode;
    return held_.byte;
  }
  pushed_ = false;
  int c = in_->get();
  // A negative result can also come from a failed copy, which must not pass for the normal end of
  // the program.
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

const Instruction* Reader::peek() {
  if (held_state_ == Held::None) {
    int c = opcode();
    if (c < 0) return nullptr;
    operands(static_cast<uint8_t>(c), held_);
    held_state_ = Held::Ahead;
  }
  return &held_;
}

void Reader::operands(uint8_t byte, Instruction& insn) {
  if (held_state_ == Held::Opcode) {
    held_state_ = Held::None;
    insn.byte = held_.byte;
    insn.number = held_.number;
    insn.a = held_.a;
    insn.b = held_.b;
    insn.count = held_.count;
    // The bound is inclusive to take the NUL along: a count of 3 copies four bytes.
    for (int i = 0; i <= held_.count; ++i) insn.bytes[i] = held_.bytes[i];
    return;
  }
  if (!vcode::valid(byte)) fail(Message::InvalidOpcode);
  vcode::Head h{byte};
  if (in_->operands(h) != vcode::Status::Ok) cut();
  insn.byte = byte;
  insn.number = h.number();
  insn.a = h.a;
  insn.b = h.b;
  insn.count = 0;
  if (int n = vcode::byte_count(h); n >= 0) {
    // Checked before the read, since bytes has room for kCodegenStringMax characters and the NUL
    // only.
    if (n > vcode::kCodegenStringMax) fail(Message::StringTooLong);
    if (in_->bytes(insn.bytes, static_cast<size_t>(n)) != vcode::Status::Ok) cut();
    insn.count = static_cast<uint16_t>(n);
  }
  insn.bytes[insn.count] = '\0';
}

}  // namespace vek::codegen
