// The chunk buffer: one procedure with the directives before it, rewritten
// in place by the passes. Removed instructions become GLUE bytes, so every
// position stays valid until a squeeze.
#pragma once

#include <cstdint>
#include <cstring>

#include "vcode/vcode.h"

namespace vek::optimizer {

inline constexpr int kChunkSize = 8192;
inline constexpr uint16_t kNoLabel = 32767;  // lowest label of a chunk without CLAB

struct Chunk {
  uint8_t bytes[kChunkSize];
  int length = 0;
  uint16_t lowest_label = kNoLabel;

  // The instruction number of the opcode byte at p when the byte is exactly
  // the table's code for it, else −1 (an opcode byte with a stray bit 7 is
  // no instruction that a pass may rewrite).
  int op(int p) const {
    uint8_t b = bytes[p];
    int n = vcode::number(b);
    return n < vcode::kCount && vcode::kTable[n].code == b ? n : -1;
  }
  bool is(int p, vcode::Op o) const { return bytes[p] == vcode::kTable[o].code; }
  // Operand words of the instruction at p.
  uint16_t first(int p) const { return word_at(p + 1); }
  uint16_t second(int p) const { return word_at(p + 3); }
  void set_first(int p, uint16_t w) { put_word(p + 1, w); }
  void set_second(int p, uint16_t w) { put_word(p + 3, w); }
  void set_op(int p, vcode::Op o) { bytes[p] = vcode::kTable[o].code; }
  // Encoded length of the instruction at p, by the length rule.
  int size(int p) const { return static_cast<int>(vcode::encoded_size(bytes + p)); }
  int next(int p) const { return p + size(p); }
  void glue(int p, int n) { std::memset(bytes + p, vcode::code(vcode::GLUE), n); }
  void glue(int p) { glue(p, size(p)); }

  uint16_t word_at(int p) const { return static_cast<uint16_t>(bytes[p] | bytes[p + 1] << 8); }
  void put_word(int p, uint16_t w) {
    bytes[p] = static_cast<uint8_t>(w);
    bytes[p + 1] = static_cast<uint8_t>(w >> 8);
  }
};

}  // namespace vek::optimizer
