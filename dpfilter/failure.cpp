#include "dpfilter/failure.h"

#include <cstdio>

#include "runtime/core/core.h"

namespace vek::dpfilter {

namespace {
// Indexed by Message.
constexpr const char* kTexts[] = {
    "TMP path too long",
    "could not create tmp file",
    "label too big",
    "illegal reference",
    "interface label too big",
    "unsupported Vcode version",
    "multiple entrypoints",
    "out of space",
    "could not reopen tmp file",
    "unexpected EOF",
    "file write error",
    "illegal opcode",
    "file read error",
};
static_assert(sizeof kTexts / sizeof kTexts[0] == static_cast<int>(Message::ReadError) + 1);
}  // namespace

const char* text(Message m) { return kTexts[static_cast<int>(m)]; }

void report(int pass, uint64_t position, Message m) {
  char line[96];
  int n = std::snprintf(line, sizeof line, "VKDPF(%d): %llu: %s%.*s", pass,
                        static_cast<unsigned long long>(position), text(m),
                        static_cast<int>(core::kNewline.size()), core::kNewline.data());
  if (n > 0) core::write(2, line, static_cast<size_t>(n));
}

}  // namespace vek::dpfilter
