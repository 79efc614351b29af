// vkcm reading a class description (-m) or a class directory (-l, -s).
#include "harness.h"
#include "tool.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const char* const kModes[] = {"-m", "-l", "-s"};
  vek::fuzz::Input in(data, size);
  vek::fuzz::Words words("vkcm", {kModes[in.choose(3)]});
  const vek::fuzz::Run sandboxed(in.bytes);
  vek::cm::run_tool(words.mutable_args());
  return 0;
}
