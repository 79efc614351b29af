// vkcgexe: translates a linked Vcode program on standard input into a DOS
// executable on standard output.
#include "options.h"
#include "passes.h"

int main(int argc, char** argv) {
  try {
    return vek::cg::run(vek::cg::parse(argc, argv));
  } catch (...) {
    return 1;
  }
}
