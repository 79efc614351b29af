// The failures of vkdpf and their texts.
#pragma once

#include <cstdint>

namespace vek::dpfilter {

enum class Message : uint8_t {
  TmpPathTooLong,
  CannotCreate,
  LabelTooBig,
  IllegalReference,
  InterfaceTooBig,
  UnsupportedVersion,
  MultipleEntrypoints,
  OutOfSpace,
  CannotReopen,
  UnexpectedEof,
  WriteError,
  IllegalOpcode,
  ReadError,
  Internal,
};

const char* text(Message m);

// Thrown where a run cannot go on; the filter catches it, reports it and
// cleans up.
struct Failure {
  Message message;
};

}  // namespace vek::dpfilter
