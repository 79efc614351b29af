// vkcgexe: translates a linked Vcode program on standard input into a DOS
// executable on standard output.
#include "codegen/options.h"
#include "codegen/passes.h"

int main(int argc, char** argv) {
  try {
    return vek::codegen::run(vek::codegen::parse(argc, argv));
  } catch (...) {
    return 1;
  }
}
