#include "classmgr/report.h"

#include <iterator>

#include "runtime/core/core.h"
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
    "cannot open class index",
    "cannot open index file",
    "index entry too long",
    "cannot reopen index copy",
    "cannot create new index file",
    "error updating index",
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
static_assert(std::size(kTexts) == static_cast<size_t>(Message::UnknownFlag) + 1);
}  // namespace

const char* text(Message m) { return kTexts[static_cast<size_t>(m)]; }

void fail(Message m, std::string_view name) { throw Failure{m, std::string(name)}; }

void fail_text(Message m, int line, int field) { throw Failure{m, {}, line, field}; }

void report(const Failure& f) {
  std::string line;
  if (f.line > 0) {
    line = str::format("VKCM(make):%D:%D: %S", {f.line, f.field, text(f.message)});
  } else {
    line = str::format("VKCM: %S", {text(f.message)});
    if (!f.name.empty()) str::append_format(line, ": %S", {f.name});
  }
  line.append(core::kNewline);
  core::write(2, line.data(), line.size());
}

}  // namespace vek::classmgr
