// The tool's one error routine: "VKSUM: message", ": name" when a file
// belongs to it, and CR LF, on standard error.
#pragma once

#include <cstdint>

namespace vek::checksum {

enum class Message : uint8_t {
  CouldNotOpen,
  ReadError,
  Corrupt,
  SizeMismatch,
  Invalid,
  Updating,
  WriteError,
  Internal,
};

void report(Message what, const char* name = nullptr);

}  // namespace vek::checksum
