// vkprint: copies a VEK source to standard output token by token, with the
// case conversions, prefixes and suffixes, HTML escaping and re-layout that
// its options and rulesets ask for.
#include <span>

#include "prettyprint/tool.h"

int main(int argc, char** argv) {
  return vek::prettyprint::run_tool(std::span<const char* const>(argv + 1, argc > 0 ? argc - 1 : 0));
}
