// vksdfmt on the structured document in the fuzz input: HTML, exploded
// pages and the re-formatter.
#include "fuzz/harness.h"
#include "sdfmt/tool.h"

namespace {
const vek::fuzz::Command kCommands[] = {
    {},
    {"-bftHS", "-h", "3"},
    {"-x", "-s"},
    {"-xxo"},
    {"-e", "-C", "b", "t", "l", "-T", "h", "d", "b"},
    {"-r"},
    {"-rri", "-l", "20"},
    {"-rrr", "-l", "1"},
};
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  vek::fuzz::Input in(data, size);
  vek::fuzz::Words words = vek::fuzz::choose(in, "vksdfmt", kCommands);
  const vek::fuzz::Run sandboxed(in.bytes);
  vek::sdfmt::run_tool(words.args());
  return 0;
}
