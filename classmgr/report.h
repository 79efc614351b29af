// The messages of vkcm and the one routine that writes them.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "runtime/core/diagnostics.h"

namespace vek::classmgr {

enum class Message : uint8_t {
  // Reading a class directory.
  MagicMismatch,
  ShortFile,
  FileTooLong,
  // Extraction.
  MissingEndOfClass,
  FileCreationFailed,
  FileWriteError,
  DirectoryNotFound,
  NoDirectoriesFound,
  IllegalClassName,
  // Installing and uninstalling.
  NoBaseDirectory,
  CannotOpenRequired,
  CannotOpenFile,
  CannotCreateFile,
  FileReadError,
  CannotRemoveFile,
  FileNotFound,
  IllegalName,
  // The class index.
  CannotOpenClassIndex,
  CannotOpenIndexFile,
  IndexEntryTooLong,
  CannotReopenIndexCopy,
  CannotCreateNewIndex,
  ErrorUpdatingIndex,
  CannotLockIndex,
  // The input file and the -o file.
  CannotOpen,
  CannotCreate,
  // The text of -m.
  TooManyMembers,
  MissingEndOfLine,
  BadNumber,
  NameExpected,
  TooManyNames,
  FlagsExpected,
  UnknownFlag,
};

const char* text(Message m);

// An error that ends the run. A `line` above 0 marks an error in the text
// of -m, reported with its line and field instead of a name.
struct Failure {
  Message message;
  std::string name;
  int line = 0, field = 0;
};

[[noreturn]] void fail(Message m, std::string_view name = {});
[[noreturn]] void fail_text(Message m, int line, int field);

// "VKCM: message[: name]" or "VKCM(make):line:field: message", through the
// tool's diagnostics.
void report(const Failure& f, core::Diagnostics& diag);

}  // namespace vek::classmgr
