// Reads the input one chunk at a time: everything up to and including the
// END or ENDM that closes the next procedure, or the rest of the input.
#pragma once

#include <cstdint>

#include "optimizer/chunk.h"
#include "vcode/reader.h"

namespace vek::optimizer {

class Reader {
 public:
  explicit Reader(int fd) : in_(fd, vcode::Past::Report) {}

  // Fills c with the next chunk; false when the input ended, so that c is
  // the last chunk (possibly empty).
  bool read(Chunk& c);
  // Bytes taken from the input so far: the position shown in messages.
  uint64_t position() const { return in_.position(); }

 private:
  int opcode();
  void append(Chunk& c, uint8_t op, bool in_procedure);
  void check(vcode::Status s, bool in_procedure);

  vcode::Reader in_;
  bool first_ = true;
};

}  // namespace vek::optimizer
