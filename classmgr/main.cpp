// vkcm: the class manager. Makes, lists and splits class directories,
// writes class index lines, and installs and uninstalls classes.
#include <span>

#include "classmgr/tool.h"

int main(int argc, char** argv) {
  return vek::classmgr::run_tool(std::span<char* const>(argv + 1, argc > 0 ? argc - 1 : 0));
}
