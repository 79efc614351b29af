// vkopt on the module or program in the fuzz input.
#include "fuzz/harness.h"
#include "optimizer/optimizer.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const vek::fuzz::Run sandboxed({data, size});
  vek::optimizer::run_tool(0, 1);
  return 0;
}
