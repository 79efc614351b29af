// vksum: makes, checks and updates checksum lists, and digests standard
// input.
#include <span>

#include "checksum/tool.h"

int main(int argc, char** argv) {
  return vek::checksum::run_tool(std::span<const char* const>(argv + 1, argc > 0 ? argc - 1 : 0));
}
