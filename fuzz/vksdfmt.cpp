// vksdfmt on the structured document in the fuzz input: HTML, exploded
// pages and the re-formatter.
#include "harness.h"
#include "tool.h"

namespace {
using vek::fuzz::Words;

Words command(size_t variant) {
  switch (variant) {
    case 0: return Words("vksdfmt", {});
    case 1: return Words("vksdfmt", {"-bftHS", "-h", "3"});
    case 2: return Words("vksdfmt", {"-x", "-s"});
    case 3: return Words("vksdfmt", {"-xxo"});
    case 4: return Words("vksdfmt", {"-e", "-C", "b", "t", "l", "-T", "h", "d", "b"});
    case 5: return Words("vksdfmt", {"-r"});
    case 6: return Words("vksdfmt", {"-rri", "-l", "20"});
    default: return Words("vksdfmt", {"-rrr", "-l", "1"});
  }
}
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  vek::fuzz::Input in(data, size);
  Words words = command(in.choose(8));
  const vek::fuzz::Run sandboxed(in.bytes);
  vek::sdfmt::run_tool(words.args());
  return 0;
}
