// vkcgexe: translates a linked Vcode program on standard input into a DOS
// executable on standard output.
#include <cstddef>

#include "codegen/passes.h"

int main(int argc, char** argv) { return vek::codegen::run_tool({argv + 1, static_cast<size_t>(argc - 1)}); }
