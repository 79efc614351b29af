// vkcm: the class manager. Makes, lists and splits class directories,
// writes class index lines, and installs and uninstalls classes.
#include <span>

#include "options.h"
#include "report.h"
#include "session.h"

int main(int argc, char** argv) {
  using namespace vek::cm;
  try {
    Options o;
    switch (parse(std::span<char* const>(argv + 1, argc > 0 ? argc - 1 : 0), o)) {
      case Parsed::Usage: write_usage(2); return 1;
      case Parsed::Help:
        if (write_help(1)) return 0;
        report({Message::FileWriteError, {}});
        return 1;
      case Parsed::Run: return run(o);
    }
  } catch (...) {
  }
  return 1;
}
