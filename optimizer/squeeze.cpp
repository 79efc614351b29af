#include "optimizer/squeeze.h"

#include <cstring>

namespace vek::optimizer {

void squeeze(Chunk& c) {
  int out = 0;
  for (int p = 0, n; p < c.length; p += n) {
    n = c.size(p);
    if (c.is(p, vcode::GLUE)) continue;
    if (out != p) std::memmove(c.bytes + out, c.bytes + p, n);
    out += n;
  }
  c.length = out;
}

}  // namespace vek::optimizer
