// vktrn on the source in the fuzz input, with the installed classes; or
// with a CLASSDIR of the input's own in the working directory.
#include "compiler/driver.h"
#include "fuzz/harness.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  vek::fuzz::Input in(data, size);
  // Variant 1: a CLASSDIR (see Input::take_part), then the source.
  const bool classdir = in.choose(2) == 1;
  const std::span<const uint8_t> directory = classdir ? in.take_part() : in.bytes.first(0);
  const vek::fuzz::Run sandboxed(in.bytes);
  if (classdir) vek::fuzz::put_file("CLASSDIR", directory);
  vek::compiler::run_tool();
  return 0;
}
