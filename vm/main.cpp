// vkx: runs a Vcode program. `vkx program [arguments...]`; with no
// arguments it prints its banner.
#include <memory>
#include <new>

#include "vm/interpreter.h"
#include "vm/loader.h"
#include "vm/machine.h"
#include "vm/startup.h"

int main(int argc, char** argv) {
  using namespace vek::vm;
  // Unlike the tools, vkx leaves SIGPIPE at its default: it runs programs,
  // and one that ignores its write errors must end when its reader has gone
  // instead of running on. Standard input and output pass bytes unchanged
  // on this host: there is no text mode to switch off.
  if (argc < 2) {
    print_banner();
    return 0;
  }
  std::unique_ptr<Machine> m(new (std::nothrow) Machine);
  if (!m) fault_before_start("insufficient memory");
  m->argc = argc - 1;
  m->argv = argv + 1;
#ifdef VEK_FUZZ
  try {
#endif
    guard(*m, [&] {
      load(*m, argv[1]);
      run(*m);
    });
#ifdef VEK_FUZZ
  } catch (const Ended& e) {
    return e.status;
  }
#endif
}
