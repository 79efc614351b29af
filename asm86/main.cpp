// vs86: assembles the source on standard input into a flat text image on
// standard output. It takes no arguments.
#include "asm86/assembler.h"

int main() { return vek::asm86::run_tool(0, 1, 2); }
