// vkmake reading the makefile in the fuzz input, expanding its macros and
// deciding what to rebuild, with -n so that no action runs.
#include "fuzz/harness.h"
#include "make/tool.h"

namespace {
const vek::fuzz::Command kCommands[] = {
    {"-n", "-dm", "-dt", "-f", "mkfile"},
    {"-nq", "-dx9", "-f", "mkfile"},
    {"-n", "-dx2", "-fmkfile", "all"},
    {"-n", "-c", "-S", "-d", "-f", "mkfile"},
};
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  vek::fuzz::Input in(data, size);
  vek::fuzz::Words words = vek::fuzz::choose(in, "vkmake", kCommands);
  const vek::fuzz::Run sandboxed({});
  vek::fuzz::put_file("mkfile", in.bytes);
  vek::make::run_tool(words.args());
  return 0;
}
