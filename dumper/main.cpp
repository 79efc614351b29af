// vkdump: lists and measures Vcode files.
#include <span>

#include "dumper/tool.h"

int main(int argc, char** argv) {
  return vek::dumper::run_tool(std::span<const char* const>(argv + 1, argc > 0 ? argc - 1 : 0));
}
