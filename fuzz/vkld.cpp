// vkld on the concatenated modules in the fuzz input.
#include "fuzz/harness.h"
#include "linker/report.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const vek::fuzz::Run sandboxed({data, size});
  vek::linker::run_tool();
  return 0;
}
