// vksum checking (-c) and updating (-u) the checksum list in the fuzz
// input. The files it names are looked for in the private directory, where
// two small ones exist.
#include "harness.h"
#include "tool.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const char* const kModes[] = {"-c", "-u"};
  vek::fuzz::Input in(data, size);
  vek::fuzz::Words words("vksum", {kModes[in.choose(2)]});
  const vek::fuzz::Run sandboxed(in.bytes);
  vek::fuzz::put_file("a", "hello\n");
  vek::fuzz::put_file("b", std::string(700, 'b'));
  vek::checksum::run_tool(words.args());
  return 0;
}
