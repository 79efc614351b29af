#include "dpfilter/copier.h"

#include "dpfilter/failure.h"
#include "vcode/vcode.h"

namespace vek::dpfilter {

// Input that stops inside an instruction: cut short, or unreadable.
[[noreturn]] void Copier::cut() { throw Failure{in_.failed() ? Message::ReadError : Message::UnexpectedEof}; }

int Copier::opcode() {
  int c = in_.get();
  // A failed read is no end of the program.
  if (c < 0 && in_.failed()) throw Failure{Message::ReadError};
  if (c >= 0 && !vcode::valid(static_cast<uint8_t>(c))) throw Failure{Message::IllegalOpcode};
  return c;
}

int Copier::peek() {
  int c = opcode();
  if (c >= 0) in_.unget();
  return c;
}

uint16_t Copier::word() {
  uint16_t w;
  if (!in_.word(w)) cut();
  return w;
}

Head Copier::operands(uint8_t op) {
  Head h{op};
  vcode::Layout l = vcode::layout(op);
  if (l.words >= 1) h.a = word();
  if (l.words == 2) h.b = word();
  return h;
}

void Copier::copy(const Head& h) {
  vcode::Layout l = vcode::layout(h.op);
  put(h.op);
  if (l.words >= 1) {
    put(static_cast<uint8_t>(h.a));
    put(static_cast<uint8_t>(h.a >> 8));
  }
  if (l.words == 2) {
    put(static_cast<uint8_t>(h.b));
    put(static_cast<uint8_t>(h.b >> 8));
  }
  if (l.count_word < 0) return;
  for (uint16_t n = l.count_word == 0 ? h.a : h.b; n > 0; --n) {
    int c = in_.get();
    if (c < 0) cut();
    put(static_cast<uint8_t>(c));
  }
}

void Copier::flush() {
  if (!out_.flush()) write_error();
}

void Copier::write_error() { throw Failure{Message::WriteError}; }

}  // namespace vek::dpfilter
