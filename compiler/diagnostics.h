// The one error routine of the compiler: every diagnostic goes through it.
#pragma once

#include <string_view>

namespace vek::compiler {

// Thrown after a fatal diagnostic has been printed; the driver catches it
// and ends the run with status 1 without writing anything further.
struct Fatal {};

class Diagnostics {
 public:
  // Prints one diagnostic and counts it; the twentieth is followed by the
  // fatal "too many errors".
  void error(std::string_view message, std::string_view name = {});
  // Prints the diagnostic and "terminating.", then throws Fatal.
  [[noreturn]] void fatal(std::string_view message, std::string_view name = {});

  // The module name as diagnostics show it, stars included ("" for none).
  void set_module(std::string_view starred);
  const char* module() const { return module_; }
  int errors() const { return count_; }

  // The lexer's line counter, which every diagnostic shows.
  const int* line = nullptr;

 private:
  void report(std::string_view message, std::string_view name);

  static constexpr int kMaxErrors = 20;
  static constexpr int kModuleMax = 132;  // a name of 128 with its stars and NUL
  int count_ = 0;
  char module_[kModuleMax] = {};
};

}  // namespace vek::compiler
