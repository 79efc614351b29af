#include "optimizer/output.h"

#include "optimizer/errors.h"
#include "vcode/vcode.h"

namespace vek::optimizer {

// The chunk in one write, unbuffered.
void write_chunk(int fd, const Chunk& c) {
  vcode::Writer out(fd, 0);
  out.raw(c.bytes, static_cast<size_t>(c.length));
  if (!out.flush()) fail("file write error");
}

}  // namespace vek::optimizer
