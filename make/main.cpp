// vkmake: rebuilds files from a makefile of macros, rules and actions.
#include <span>

#include "make/tool.h"

int main(int argc, char** argv) {
  return vek::make::run_tool(std::span<const char* const>(argv + 1, argc > 0 ? argc - 1 : 0));
}
