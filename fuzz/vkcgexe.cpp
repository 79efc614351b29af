// vkcgexe translating the program in the fuzz input with the core library
// of the build's tree, its temporary files in the private directory.
#include "harness.h"
#include "options.h"
#include "passes.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  vek::fuzz::Input in(data, size);
  const size_t variant = in.choose(3);
  vek::cg::Options options;
  options.verbose = variant == 1;
  options.directory = vek::fuzz::work_directory();
  const vek::fuzz::Run sandboxed(in.bytes);
  // Variant 2 has no LIBDIR, as after a linker that could not write it.
  if (variant != 2) vek::fuzz::put_file("LIBDIR", "vek\n");
  vek::cg::run(options);
  return 0;
}
