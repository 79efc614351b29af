// vkprint on the source in the fuzz input under several rule sets, or on a
// rule file: the first line of the fuzz input names the ruleset to load and
// the rest is the file.
#include <algorithm>
#include <string>

#include "harness.h"
#include "tool.h"

namespace {
using vek::fuzz::Words;

constexpr char kSource[] =
    "module m;\nclass c; var a, b[4];\nend\ndo\n  if a < 'x' then b := \"s\" + 0x1F;"
    " ! note\nend\n";

Words command(size_t variant) {
  switch (variant) {
    case 0: return Words("vkprint", {});
    case 1: return Words("vkprint", {"-o", "adjust"});
    case 2: return Words("vkprint", {"-ohtml", "-p", "kw:<b>", "-s", "kw:</b>", "-c", "sym:cap"});
    case 3: return Words("vkprint", {"-o", "adjust", "-o", "html", "-c", "kw:uc", "-P", "<pre>",
                                     "-E", "</pre>"});
    default: return Words("vkprint", {"-f", "rules"});
  }
}
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  vek::fuzz::Input in(data, size);
  const size_t variant = in.choose(5);
  Words words = command(variant);
  std::span<const uint8_t> source = in.bytes;
  std::string_view rules;
  if (variant == 4) {
    const std::string_view text = in.text();
    const size_t end = std::min(text.find('\n'), text.size());
    words.add("-r");
    words.add(text.substr(0, end));
    rules = text.substr(std::min(end + 1, text.size()));
    source = {reinterpret_cast<const uint8_t*>(kSource), sizeof kSource - 1};
  }
  const vek::fuzz::Run sandboxed(source);
  if (variant == 4) vek::fuzz::put_file("rules", rules);
  vek::prettyprint::run_tool(words.args());
  return 0;
}
