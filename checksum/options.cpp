#include "checksum/options.h"

#include <string_view>

#include "runtime/core/core.h"

namespace vek::checksum {

namespace {

struct Letter {
  char letter;
  Mode mode;
};

constexpr Letter kLetters[] = {
    {'c', Mode::Check},
    {'d', Mode::Digest},
    {'m', Mode::Make},
    {'u', Mode::Update},
};

// Lines on standard error end in CR LF, like every message.
constexpr std::string_view kUsage =
    "Usage: vksum [-cdmu]\r\n"
    "-c - check checksums for files listed in sysin\r\n"
    "-d - create digest for data in sysin\r\n"
    "-m - make checksums for files listed in sysin\r\n"
    "-u - update checksums of files listed in sysin\r\n";

}  // namespace

std::optional<Mode> parse(std::span<const char* const> args) {
  Mode mode = Mode::Check;
  for (const char* arg : args) {
    if (arg[0] != '-') break;
    for (const char* p = arg + 1; *p; ++p) {
      const Letter* hit = nullptr;
      for (const Letter& l : kLetters)
        if (l.letter == *p) hit = &l;
      if (!hit) return std::nullopt;
      mode = hit->mode;
    }
  }
  return mode;
}

void usage() { core::write(2, kUsage.data(), kUsage.size()); }

}  // namespace vek::checksum
