// vs86: assembles the source on standard input into a flat text image on
// standard output. It takes no arguments.
#include "asm86/assembler.h"

int main() {
  try {
    return vek::asm86::assemble(0, 1, 2);
  } catch (...) {
    return 1;
  }
}
