// vkprint on the source in the fuzz input under several rule sets, or on a
// rule file: the first line of the fuzz input names the ruleset to load and
// the rest is the file.
#include <algorithm>
#include <iterator>
#include <string>

#include "fuzz/harness.h"
#include "prettyprint/tool.h"

namespace {
constexpr char kSource[] =
    "module m;\nclass c; var a, b[4];\nend\ndo\n  if a < 'x' then b := \"s\" + 0x1F;"
    " ! note\nend\n";

// The last variant reads its rules from a file.
const vek::fuzz::Command kCommands[] = {
    {},
    {"-o", "adjust"},
    {"-ohtml", "-p", "kw:<b>", "-s", "kw:</b>", "-c", "sym:cap"},
    {"-o", "adjust", "-o", "html", "-c", "kw:uc", "-P", "<pre>", "-E", "</pre>"},
    {"-f", "rules"},
};
constexpr size_t kRuleFile = 4;
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  vek::fuzz::Input in(data, size);
  const size_t variant = in.choose(std::size(kCommands));
  const bool rule_file = variant == kRuleFile;
  vek::fuzz::Words words("vkprint", kCommands[variant]);
  std::span<const uint8_t> source = in.bytes;
  std::string_view rules;
  if (rule_file) {
    const std::string_view text = in.text();
    const size_t end = std::min(text.find('\n'), text.size());
    words.add("-r");
    words.add(text.substr(0, end));
    rules = text.substr(std::min(end + 1, text.size()));
    source = {reinterpret_cast<const uint8_t*>(kSource), sizeof kSource - 1};
  }
  const vek::fuzz::Run sandboxed(source);
  if (rule_file) vek::fuzz::put_file("rules", rules);
  vek::prettyprint::run_tool(words.args());
  return 0;
}
