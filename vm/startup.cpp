/*
 * Puts a bare run's banner together as one string and writes it to standard output in a single
 * call, and wraps a program's run so that escaping exceptions become machine faults.
 */
#include "vm/startup.h"

#include <cstdio>
#include <new>
#include <string>

#include "runtime/core/core.h"
#include "vm/extension.h"
#include "vm/machine.h"

namespace vek::vm {

void print_banner() {
  constexpr int kBytesPerWord = 2;
  char line[128];
  std::string text = "VKX -- Virtual Vcode Machine, Version 5.5 (Vcode7)\n";
  std::snprintf(line, sizeof line, "BPW = %d, Text = %dKB, Data = %dKB, Labels = %d\n", kBytesPerWord,
                static_cast<int>(kSpace / 1024), static_cast<int>(kSpace / 1024), kLabels);
  text += line;
  const char* sep = "Extensions = ";
  for (const Extension& x : extensions()) {
    text += sep;
    text += x.name;
    sep = ", ";
  }
  text += '\n';
  core::write(1, text.data(), text.size());
}

void guard(Machine& m, const std::function<void()>& body) {
  try {
    body();
#ifdef VEK_FUZZ
  } catch (const Ended&) {
    // Passed on to main, which returns the status it carries; the catch-all below would otherwise
    // report it as an internal error.
    throw;
#endif
  } catch (const std::bad_alloc&) {
    m.fault("insufficient memory");
  } catch (...) {
    m.fault("internal error");
  }
}

}  // namespace vek::vm
