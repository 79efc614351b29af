// vkdpf on the program in the fuzz input, its temporary file in the
// private directory.
#include "dpfilter/filter.h"
#include "fuzz/harness.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const vek::fuzz::Run sandboxed({data, size});
  const char* args[] = {"-T", vek::fuzz::work_directory().c_str()};
  vek::dpfilter::run_tool(args);
  return 0;
}
