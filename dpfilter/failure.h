// The failures of vkdpf and the one routine that reports them.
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
};

const char* text(Message m);

// Thrown where a run cannot go on; the filter catches it, reports it and
// cleans up.
struct Failure {
  Message message;
};

// Writes "VKDPF(pass): position: message" and the line end to standard error.
void report(int pass, uint64_t position, Message m);

}  // namespace vek::dpfilter
