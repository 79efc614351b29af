#include "codegen/text.h"

#include "codegen/messages.h"

namespace vek::codegen {

void Text::emit(const Template& t, uint16_t p, uint16_t q, uint8_t b) {
  uint8_t code[sizeof t.bytes];
  for (int i = 0; i < t.size; ++i) code[i] = t.bytes[i];
  if (t.p >= 0) {
    code[t.p] = static_cast<uint8_t>(p);
    code[t.p + 1] = static_cast<uint8_t>(p >> 8);
  }
  if (t.q >= 0) {
    code[t.q] = static_cast<uint8_t>(q);
    code[t.q + 1] = static_cast<uint8_t>(q >> 8);
  }
  if (t.b >= 0) code[t.b] = b;
  for (int i = 0; i < t.size; ++i) byte(code[i]);
}

void Text::advance(uint32_t n) {
  position_ += n;
  // Library code is not emitted byte by byte; it reaches as far as code may.
  if (position_ > kLimit) fail_overflow();
}

void Text::fail_overflow() { fail(Message::TextOverflow); }
void Text::fail_write() { fail(Message::FileWriteError); }

}  // namespace vek::codegen
