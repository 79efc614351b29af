#include "dumper/report.h"

#include <charconv>
#include <iterator>
#include <string>

#include "runtime/core/core.h"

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
};
static_assert(std::size(kText) == static_cast<size_t>(Message::Internal) + 1);

}  // namespace

bool Report::error(uint64_t position, Message what, str::Arg arg) {
  // What was listed before the fault stays visible in front of the message.
  out_.flush();
  // The position is the whole byte count, never cut to a (signed) word.
  char digits[24];
  auto end = std::to_chars(digits, digits + sizeof digits - 1, position).ptr;
  *end = '\0';
  std::string line = str::format("VKDUMP: %S: ", {digits});
  str::append_format(line, kText[static_cast<size_t>(what)], {arg});
  line.append(core::kNewline);
  core::write(2, line.data(), line.size());
  return false;
}

}  // namespace vek::dumper
