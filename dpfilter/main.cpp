// vkdpf: removes unreachable procedures and unused interface bindings from a
// linked Vcode program, standard input to standard output.
#include "dpfilter/filter.h"
#include "dpfilter/options.h"

int main(int argc, char** argv) {
  try {
    return vek::dpfilter::run(vek::dpfilter::temp_directory(argc, argv));
  } catch (...) {
    return 1;
  }
}
