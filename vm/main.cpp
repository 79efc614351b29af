// vkx: runs a Vcode program. `vkx program [arguments...]`; with no
// arguments it prints its banner.
#include <memory>
#include <new>

#include "vm/banner.h"
#include "vm/interpreter.h"
#include "vm/loader.h"
#include "vm/machine.h"

int main(int argc, char** argv) {
  using namespace vek::vm;
  // Standard input and output pass bytes unchanged on this host: there is
  // no text mode to switch off.
  if (argc < 2) {
    print_banner();
    return 0;
  }
  try {
    std::unique_ptr<Machine> m(new (std::nothrow) Machine);
    if (!m) fault_before_start("insufficient memory");
    m->argc = argc - 1;
    m->argv = argv + 1;
    load(*m, argv[1]);
    run(*m);
#ifdef VEK_FUZZ
  } catch (const Ended& e) {
    return e.status;
#endif
  } catch (...) {
    // Nothing in the machine throws; memory for an extension's own use
    // can still run out.
    fault_before_start("insufficient memory");
  }
}
