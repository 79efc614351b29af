#include "dumper/report.h"

#include <iterator>

namespace vek::dumper {

namespace {

constexpr const char* kText[] = {
    "not a Vcode program (magic match failed)",
    "unsupported Vcode version: %D",
    "invalid instruction (opcode=%D)",
    "invalid instruction (opcode=0x%2:0X)",
    "suspicious string size",
    "%S: cannot open",
    "file read error",
    "file write error",
    "internal error",
    "out of memory",
};
static_assert(std::size(kText) == static_cast<size_t>(Message::OutOfMemory) + 1);

}  // namespace

bool Report::error(uint64_t position, Message what, str::Arg arg) {
  // What was listed before the fault stays visible in front of the message.
  out_.flush();
  // Formatted without the heap, so that running out of memory can be told.
  char text[2048];
  str::nformat(text, sizeof text, kText[static_cast<size_t>(what)], {arg});
  // The position is the whole byte count, never cut to a (signed) word.
  diag_.report_fatal({position}, text);
  return false;
}

}  // namespace vek::dumper
