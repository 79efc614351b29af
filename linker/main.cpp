// vkld: links the Vcode modules on standard input into one program on
// standard output and lists the libraries they need in LIBDIR.
#include <memory>
#include <new>

#include "linker/link.h"

int main() {
  // Arguments are ignored: the linker is a plain filter.
  try {
    auto linker = std::make_unique<vek::linker::Linker>(0, 1, "LIBDIR");
    return linker->run();
  } catch (const std::bad_alloc&) {
    vek::linker::Report().fatal(0, vek::linker::Fatal::OutOfMemory);
  } catch (...) {
    vek::linker::Report().fatal(0, vek::linker::Fatal::Internal);
  }
  return 1;
}
