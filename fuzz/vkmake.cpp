// vkmake reading the makefile in the fuzz input, expanding its macros and
// deciding what to rebuild, with -n so that no action runs.
#include "harness.h"
#include "tool.h"

namespace {
using vek::fuzz::Words;

Words command(size_t variant) {
  switch (variant) {
    case 0: return Words("vkmake", {"-n", "-dm", "-dt", "-f", "mkfile"});
    case 1: return Words("vkmake", {"-nq", "-dx9", "-f", "mkfile"});
    case 2: return Words("vkmake", {"-n", "-dx2", "-fmkfile", "all"});
    default: return Words("vkmake", {"-n", "-c", "-S", "-d", "-f", "mkfile"});
  }
}
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  vek::fuzz::Input in(data, size);
  Words words = command(in.choose(4));
  const vek::fuzz::Run sandboxed({});
  vek::fuzz::put_file("mkfile", in.bytes);
  vek::make::run_tool(words.args());
  return 0;
}
