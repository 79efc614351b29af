// vkdump on the Vcode file in the fuzz input, in each of its modes.
#include "fuzz/harness.h"
#include "dumper/tool.h"

namespace {
const vek::fuzz::Command kCommands[] = {{"-i"}, {"-ix1"}, {"-m"}, {"-m1"}, {"-u"}, {"-ux"}};
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  vek::fuzz::Input in(data, size);
  vek::fuzz::Words words = vek::fuzz::choose(in, "vkdump", kCommands);
  const vek::fuzz::Run sandboxed(in.bytes);
  vek::dumper::run_tool(words.args());
  return 0;
}
