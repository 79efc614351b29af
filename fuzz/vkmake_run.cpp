// vkmake running the actions of the makefile in the fuzz input, in the
// private directory, with the harmless programs alone on PATH: file dates,
// redirections, cd, the program search, failing actions and the removal
// of their targets. The fuzz build refuses a name that leads out of the
// directory (see make/action.h).
#include "fuzz/harness.h"
#include "make/tool.h"

namespace {
const vek::fuzz::Command kCommands[] = {
    {"-f", "mkfile"},
    {"-q", "-dx4", "-f", "mkfile"},
    {"-dt", "-fmkfile", "all"},
    {"-c", "-S", "-f", "mkfile"},
};
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  vek::fuzz::Input in(data, size);
  vek::fuzz::Words words = vek::fuzz::choose(in, "vkmake", kCommands);
  vek::fuzz::harmless_programs();
  const vek::fuzz::Run sandboxed({});
  vek::fuzz::put_file("mkfile", in.bytes);
  vek::make::run_tool(words.args());
  return 0;
}
