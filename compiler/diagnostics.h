// The one error routine of the compiler: every diagnostic goes through it,
// placed at the module name (when one is declared) and the lexer's line.
#pragma once

#include <string_view>

#include "runtime/core/diagnostics.h"

namespace vek::compiler {

class Diagnostics {
 public:
  Diagnostics() { out_.terminating().error_limit(kMaxErrors, "too many errors"); }

  // Prints one diagnostic and counts it; the twentieth is followed by the
  // fatal "too many errors".
  void error(std::string_view message, std::string_view name = {});
  // Prints the diagnostic and "terminating.", then throws core::Fatal.
  [[noreturn]] void fatal(std::string_view message, std::string_view name = {});
  // Prints a fatal diagnostic for a run that has ended by other means.
  void report_fatal(std::string_view message);

  // The module name as diagnostics show it, stars included ("" for none).
  void set_module(std::string_view starred);
  const char* module() const { return module_; }
  int errors() const { return out_.errors(); }
  core::Diagnostics& writer() { return out_; }

  // The lexer's line counter, which every diagnostic shows.
  const int* line = nullptr;

 private:
  static constexpr int kMaxErrors = 20;
  static constexpr int kModuleMax = 132;  // a name of 128 with its stars and NUL
  core::Diagnostics out_{"VKTRN: "};
  char module_[kModuleMax] = {};
};

}  // namespace vek::compiler
