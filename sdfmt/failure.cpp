/*
 * Pairs each Message with its text and reports it as a fatal diagnostic.
 */
#include "sdfmt/failure.h"

#include <iterator>

namespace vek::sdfmt {

namespace {

// Indexed by Message.
constexpr const char* kTexts[] = {
    "word too long (htmlize)",
    "out of space for index",
    "too many headers",
    "file creation error",
    "too many sections or topics",
    "too many styles",
    "could not open keyword file",
    "cannot create workfile (vksdfmt.tmp)",
    "cannot re-open vksdfmt.tmp",
    "file write error",
};
// A new Message without a text fails the build, 11 against 10, provided WriteError stays last; the
// order is not checked.
static_assert(std::size(kTexts) == static_cast<size_t>(Message::WriteError) + 1);

}  // namespace

void report(core::Diagnostics& diag, Message m) { diag.report_fatal({}, kTexts[static_cast<size_t>(m)]); }

}  // namespace vek::sdfmt
