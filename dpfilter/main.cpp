// vkdpf: removes unreachable procedures and unused interface bindings from a
// linked Vcode program, standard input to standard output.
#include <cstddef>

#include "dpfilter/filter.h"

int main(int argc, char** argv) { return vek::dpfilter::run_tool({argv + 1, static_cast<size_t>(argc - 1)}); }
