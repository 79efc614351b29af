// The failures of vkcgexe and the one routine that reports them.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "runtime/core/diagnostics.h"

namespace vek::codegen {

enum class Message : uint8_t {
  // Internal errors: Vcode that the operand model cannot follow.
  AccumulatorInPush,
  UnderflowInPop,
  UnknownInLoad,
  AccumulatorInUnary,
  UnknownInUnary,
  TooFewInBinary,
  LocalInBinary,
  IvarInBinary,
  BadModeInBinary,
  UnderflowInBinary,
  UnknownRelation,
  TooFewInStore,
  BadModeInStore,
  NoRegInCalr,
  TooFewInBranch,
  TooFewInNext,
  TooFewInSwap,
  UnknownInGenerate,
  MissingSignature,
  // Translation errors.
  LabelTooBigDefine,
  LabelRedefinition,
  LabelTooBigFind,
  UndefinedLabel,
  DataOverflow,
  TextOverflow,
  TooManyBssReferences,
  TooManyForwardReferences,
  BadInterfaceMapping,
  UnbalancedStack,
  UnsupportedVersion,
  SysUnsupported,
  UnresolvedCalx,
  UnresolvedIcalx,
  StringTooLong,
  // The program around the translation.
  CannotCreateTemporary,
  CannotCreateData,
  CannotReopenTemporary,
  CannotReopenData,
  CannotOpenLibdir,
  TooManyLibraries,
  LibraryPathTooLong,
  NoSuchLibrary,
  FileReadError,
  CorruptLibrary,
  TooManyLibraryNames,
  TooManyProcedures,
  UnresolvedProcedure,
  InterfaceIdOutOfRange,
  MagicMatchFailed,
  InvalidOpcode,
  UnexpectedEnd,
  FileWriteError,
  // Failures of the run itself.
  OutOfMemory,
  Internal,
};

const char* text(Message m);
bool internal(Message m);

// Thrown where the run cannot go on; the passes catch it, report it and
// remove the temporary files.
struct Failure {
  Message message;
  std::string detail;
  bool has_detail = false;  // an empty name is still a detail
};

[[noreturn]] void fail(Message m);
[[noreturn]] void fail(Message m, std::string_view detail);

// Writes "[internal error: ]VKCGEXE(pass): position: message[: detail]" and
// the line end.
void report(core::Diagnostics& diag, int pass, uint64_t position, const Failure& f);

}  // namespace vek::codegen
