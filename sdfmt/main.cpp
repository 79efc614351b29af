// vksdfmt: structured documents to HTML, or re-formatted.
#include <span>

#include "failure.h"
#include "formatter.h"
#include "options.h"

int main(int argc, char** argv) {
  using namespace vek::sdfmt;
  try {
    Settings s;
    switch (parse(std::span<const char* const>(argv + 1, argc > 0 ? argc - 1 : 0), s)) {
      case Parsed::Usage: usage(); return 1;
      case Parsed::TooManyStyles: report(Message::TooManyStyles); return 1;
      case Parsed::Ok: break;
    }
    return run(s);
  } catch (...) {
    return 1;
  }
}
