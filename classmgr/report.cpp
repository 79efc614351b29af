/*
 * Turns the error codes of vkcm into wording and carries them from where they arise to where they
 * are printed. The two fail routines throw a Failure, which holds a Message and either a name or a
 * place in the text of -m. Whoever catches it hands it to report, which looks the wording up by
 * the enum's value and writes it through Diagnostics.
 */
#include "classmgr/report.h"

#include <iterator>

#include "runtime/classlib/vstring.h"

namespace vek::classmgr {

namespace {
// Indexed by Message.
constexpr const char* kTexts[] = {
    "magic match failed",
    "short file",
    "file too long",
    "missing end of class",
    "file creation failed",
    "file write error",
    "directory not found",
    "no directories found",
    "illegal class name -- not extracted",
    "cannot find VEK base dir. Use -b or set $VEKDIR",
    "cannot open required file",
    "cannot open file",
    "cannot create file",
    "file read error",
    "cannot remove file",
    "file not found",
    "illegal class name",
    "cannot open class index",
    "cannot open index file",
    "index entry too long",
    "cannot reopen index copy",
    "cannot create new index file",
    "error updating index",
    "cannot lock class index",
    "cannot open",
    "cannot create",
    "too many members",
    "missing end of line",
    "bad numeric argument",
    "symbol name expected",
    "too many symbol names",
    "symbol flags expected",
    "unknown flag value",
};
// Catches a text or a Message added without its counterpart, as long as UnknownFlag stays the last
// enumerator. It compares counts only, so the order of the texts must be kept by hand.
static_assert(std::size(kTexts) == static_cast<size_t>(Message::UnknownFlag) + 1);
}  // namespace

const char* text(Message m) { return kTexts[static_cast<size_t>(m)]; }

void fail(Message m, std::string_view name) { throw Failure{m, std::string(name)}; }

void fail_text(Message m, int line, int field) { throw Failure{m, {}, line, field}; }

// A line of 0, the default, means there is no place; a name that is not empty then follows the
// text.
void report(const Failure& f, core::Diagnostics& diag) {
  if (f.line > 0) {
    // The place of an error in the text is "line:field", after a prefix of
    // its own.
    char place[16];
    str::nformat(place, sizeof place, "%D:%D", {f.line, f.field});
    core::Diagnostics("VKCM(make):", diag.fd()).report_fatal({place}, text(f.message));
  } else if (f.name.empty()) {
    diag.report_fatal({}, text(f.message));
  } else {
    diag.report_fatal({}, text(f.message), f.name);
  }
}

}  // namespace vek::classmgr
