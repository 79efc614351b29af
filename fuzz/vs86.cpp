// vs86 on the assembly source in the fuzz input.
#include <fcntl.h>
#include <unistd.h>

#include "asm86/assembler.h"
#include "fuzz/harness.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  // The assembler writes its messages itself: onto /dev/null, as the
  // fuzzer keeps its own standard error clean.
  static const int null = ::open("/dev/null", O_WRONLY | O_CLOEXEC);
  const vek::fuzz::Run sandboxed({data, size});
  vek::asm86::run_tool(0, 1, null);
  return 0;
}
