// The linker's one error routine: fatal messages carry the input position,
// the others the name or reference number they concern. And the run of the
// tool around them.
#pragma once

#include <cstdint>
#include <string_view>

#include "runtime/core/diagnostics.h"

namespace vek::linker {

enum class Fatal : uint8_t {
  IllegalOpcode,
  Version,
  SymbolOverflow,
  LinkMapOverflow,
  InterfaceSymbolOverflow,
  InterfaceMapOverflow,
  TooManyModules,
  TooManyLibraries,
  CannotCreateLibdir,
  NameTooLong,
  Truncated,
  ReadFailed,
  WriteFailed,
  OutOfMemory,
  Internal,
};

enum class Error : uint8_t {
  DuplicateSymbol,
  UnresolvedExternalReference,
  UnresolvedExternalLabel,
  DuplicateInterfaceSymbol,
  UnresolvedInterface,
  UnresolvedInterfaceReference,
};

class Report {
 public:
  // "VKLD: position: message"; the caller ends the run.
  void fatal(uint64_t position, Fatal what);
  // "VKLD: name: message"; linking goes on, but the run fails.
  void error(std::string_view name, Error what);
  void error(uint16_t number, Error what);
  bool failed() const { return out_.errors() > 0; }
  core::Diagnostics& writer() { return out_; }

 private:
  core::Diagnostics out_{"VKLD: "};
};

// Links standard input to standard output and LIBDIR; the exit status.
// Nothing escapes.
int run_tool();

}  // namespace vek::linker
