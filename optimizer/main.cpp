// vkopt: optimizes a Vcode module or program from standard input onto
// standard output. It takes no arguments.
#include "optimizer/optimizer.h"

int main() { return vek::optimizer::run_tool(0, 1); }
