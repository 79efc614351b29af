#include "options.h"

#include "core.h"
#include "viostream.h"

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

constexpr const char* kUsage[] = {
    "Usage: vksum [-cdmu]",
    "-c - check checksums for files listed in sysin",
    "-d - create digest for data in sysin",
    "-m - make checksums for files listed in sysin",
    "-u - update checksums of files listed in sysin",
};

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

void usage() {
  char buffer[512];
  io::Stream err;
  err.attach(2, buffer, sizeof buffer, io::kWrite);
  for (const char* line : kUsage) err.writef("%S%S", {line, core::kNewline});
  err.flush();
}

}  // namespace vek::checksum
