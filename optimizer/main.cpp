// vkopt: optimizes a Vcode module or program from standard input onto
// standard output. It takes no arguments.
#include <csignal>
#include <new>

#include "runtime/core/core.h"
#include "optimizer/optimizer.h"

int main() {
  // A closed output pipe is a short write, reported as such.
  std::signal(SIGPIPE, SIG_IGN);
  try {
    return vek::optimizer::optimize(0, 1);
  } catch (const std::bad_alloc&) {
    static const char kMessage[] = "VKOPT: 0: out of memory\r\nterminating.\r\n";
    vek::core::write(2, kMessage, sizeof kMessage - 1);
    return 1;
  }
}
