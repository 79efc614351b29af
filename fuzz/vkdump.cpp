// vkdump on the Vcode file in the fuzz input, in each of its modes.
#include "harness.h"
#include "tool.h"

namespace {
using vek::fuzz::Words;

Words command(size_t variant) {
  switch (variant) {
    case 0: return Words("vkdump", {"-i"});
    case 1: return Words("vkdump", {"-ix1"});
    case 2: return Words("vkdump", {"-m"});
    case 3: return Words("vkdump", {"-m1"});
    case 4: return Words("vkdump", {"-u"});
    default: return Words("vkdump", {"-ux"});
  }
}
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  vek::fuzz::Input in(data, size);
  Words words = command(in.choose(6));
  const vek::fuzz::Run sandboxed(in.bytes);
  vek::dumper::run_tool(words.args());
  return 0;
}
