/*
 * Maps each failure code to its fixed text by using the enumerator's value as an array index.
 */
#include "dpfilter/failure.h"

#include <iterator>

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
    "internal error",
};
// Catches a missing or extra text, but not two texts in the wrong order.
static_assert(std::size(kTexts) == static_cast<size_t>(Message::Internal) + 1);
}  // namespace

const char* text(Message m) { return kTexts[static_cast<int>(m)]; }

}  // namespace vek::dpfilter
