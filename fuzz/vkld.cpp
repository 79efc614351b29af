// vkld on the concatenated modules in the fuzz input.
#include <memory>

#include "fuzz/harness.h"
#include "linker/link.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const vek::fuzz::Run sandboxed({data, size});
  std::make_unique<vek::linker::Linker>(0, 1, "LIBDIR")->run();
  return 0;
}
