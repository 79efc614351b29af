// vktrn: compiles one VEK source on standard input into one Vcode module on
// standard output. It takes no arguments.
#include "compiler/driver.h"

int main() { return vek::compiler::run_tool(); }
