// vktrn on the source in the fuzz input, with the installed classes.
#include "driver.h"
#include "harness.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const vek::fuzz::Run sandboxed({data, size});
  vek::vktrn::compile();
  return 0;
}
