#include "optimizer/output.h"

#include "runtime/core/core.h"
#include "optimizer/errors.h"

namespace vek::optimizer {

void write_chunk(int fd, const Chunk& c) {
  if (c.length == 0) return;
  if (core::write(fd, c.bytes, static_cast<size_t>(c.length)) != c.length) fail("file write error");
}

}  // namespace vek::optimizer
