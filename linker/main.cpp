// vkld: links the Vcode modules on standard input into one program on
// standard output and lists the libraries they need in LIBDIR. Arguments
// are ignored: the linker is a plain filter.
#include "linker/report.h"

int main() { return vek::linker::run_tool(); }
