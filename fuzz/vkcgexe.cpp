// vkcgexe translating the program in the fuzz input with the core library
// of the build's tree, its temporary files in the private directory; or
// with a core library of the input's own.
#include <cstdlib>

#include "codegen/passes.h"
#include "fuzz/harness.h"

namespace {
// The variants: plain, -v, no LIBDIR (as after a linker that could not
// write it), the library in the input (a 16-bit length, that many bytes
// of vek.x, then the program), and the improved code.
enum Variant { kPlain, kVerbose, kNoLibdir, kOwnLibrary, kImproved, kVariants };
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  // -v leaves the directory of the temporary files to TMP.
  static const bool tmp_set = setenv("TMP", vek::fuzz::work_directory().c_str(), 1) == 0;
  (void)tmp_set;
  vek::fuzz::Input in(data, size);
  const size_t variant = in.choose(kVariants);
  const std::span<const uint8_t> library = variant == kOwnLibrary ? in.take_part() : in.bytes.first(0);
  const vek::fuzz::Run sandboxed(in.bytes);
  if (variant != kNoLibdir) vek::fuzz::put_file("LIBDIR", "vek\n");
  if (variant == kOwnLibrary) vek::fuzz::put_file("vek.x", library);
  if (variant == kImproved)
    setenv("VKCGEXE_IMPROVE", "1", 1);
  else
    unsetenv("VKCGEXE_IMPROVE");
  const char* verbose[] = {"-v"};
  vek::codegen::run_tool(variant == kVerbose ? std::span<const char* const>(verbose)
                                             : std::span<const char* const>());
  return 0;
}
