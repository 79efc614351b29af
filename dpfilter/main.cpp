// vkdpf: removes unreachable procedures and unused interface bindings from a
// linked Vcode program, standard input to standard output.
#include "filter.h"
#include "options.h"

int main(int argc, char** argv) {
  try {
    return vek::dpf::run(vek::dpf::temp_directory(argc, argv));
  } catch (...) {
    return 1;
  }
}
