// vksdfmt: structured documents to HTML, or re-formatted.
#include <span>

#include "sdfmt/tool.h"

int main(int argc, char** argv) {
  return vek::sdfmt::run_tool(std::span<const char* const>(argv + 1, argc > 0 ? argc - 1 : 0));
}
