// vkcm reading a class description (-m) or a class directory (-l, -s).
#include "fuzz/harness.h"
#include "classmgr/tool.h"

namespace {
const vek::fuzz::Command kCommands[] = {{"-m"}, {"-l"}, {"-s"}};
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  vek::fuzz::Input in(data, size);
  vek::fuzz::Words words = vek::fuzz::choose(in, "vkcm", kCommands);
  const vek::fuzz::Run sandboxed(in.bytes);
  vek::classmgr::run_tool(words.mutable_args());
  return 0;
}
