// vksum checking (-c) and updating (-u) the checksum list in the fuzz
// input. The files it names are looked for in the private directory, where
// two small ones exist.
#include <string>

#include "fuzz/harness.h"
#include "checksum/tool.h"

namespace {
const vek::fuzz::Command kCommands[] = {{"-c"}, {"-u"}};
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  vek::fuzz::Input in(data, size);
  vek::fuzz::Words words = vek::fuzz::choose(in, "vksum", kCommands);
  const vek::fuzz::Run sandboxed(in.bytes);
  vek::fuzz::put_file("a", "hello\n");
  vek::fuzz::put_file("b", std::string(700, 'b'));
  vek::checksum::run_tool(words.args());
  return 0;
}
