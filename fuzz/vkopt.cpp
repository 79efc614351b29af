// vkopt on the module or program in the fuzz input.
#include "harness.h"
#include "optimizer.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const vek::fuzz::Run sandboxed({data, size});
  vek::opt::optimize(0, 1);
  return 0;
}
