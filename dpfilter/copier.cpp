#include "dpfilter/copier.h"

#include "dpfilter/failure.h"

namespace vek::dpfilter {

// Input that stops inside an instruction: cut short, or unreadable.
void Copier::cut() { throw Failure{in_.failed() ? Message::ReadError : Message::UnexpectedEof}; }

int Copier::opcode() {
  Head h;
  vcode::Status s = in_.opcode(h);
  // A failed read is no end of the program.
  if (s == vcode::Status::End && in_.failed()) throw Failure{Message::ReadError};
  if (s == vcode::Status::Invalid) throw Failure{Message::IllegalOpcode};
  return s == vcode::Status::End ? -1 : h.op;
}

int Copier::peek() {
  int c = opcode();
  if (c >= 0) in_.unget();
  return c;
}

Head Copier::operands(uint8_t op) {
  Head h{op};
  if (in_.operands(h) != vcode::Status::Ok) cut();
  return h;
}

void Copier::copy(const Head& h) {
  if (writing) {
    out_.head(h);
    if (out_.failed()) write_error();
  }
  // The byte string byte by byte: a write that fails is reported where it
  // happens.
  for (int n = vcode::byte_count(h); n > 0; --n) {
    int c = in_.get();
    if (c < 0) cut();
    if (!writing) continue;
    out_.byte(static_cast<uint8_t>(c));
    if (out_.failed()) write_error();
  }
}

void Copier::flush() {
  if (!out_.flush()) write_error();
}

void Copier::write_error() { throw Failure{Message::WriteError}; }

}  // namespace vek::dpfilter
