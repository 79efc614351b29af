#include "dumper/dump.h"

#include "runtime/core/core.h"
#include "dumper/listing.h"
#include "dumper/summary.h"
#include "runtime/classlib/vstring.h"

namespace vek::dumper {

Dumper::Dumper(const Options& options) : options_(options) {
  out_.attach(1, buffer_, sizeof buffer_, io::kWrite);
}

int Dumper::run() {
  if (options_.files.empty()) return file(nullptr) ? 0 : 1;
  for (const char* path : options_.files)
    if (!file(path)) return 1;
  return 0;
}

void Dumper::internal_error() { report_.error(in_.count(), Message::Internal); }

bool Dumper::file(const char* path) {
  const char* name = path ? path : "(stdin)";
  // A file that cannot be opened has had no byte read.
  in_.reset_count();
  if (!in_.open(path)) return report_.error(0, Message::CannotOpen, name);
  bool ok = true;
  switch (in_.start(report_)) {
    case Start::Empty: out_.writef("%S: empty%S", {name, core::kNewline}); break;
    case Start::Failed: ok = false; break;
    case Start::Vcode:
      switch (options_.mode) {
        case Mode::Header: header_line(name); break;
        case Mode::Unassemble: ok = unassemble(in_, out_, options_, report_); break;
        case Mode::Summary: {
          Sizes sizes;
          ok = measure(in_, report_, sizes);
          if (ok) print_summary(out_, options_, name, in_, sizes);
          break;
        }
      }
      break;
  }
  in_.close();
  if (ok && out_.flush() < 0) ok = report_.error(in_.count(), Message::WriteFailed);
  return ok;
}

void Dumper::header_line(const char* name) {
  const auto nl = core::kNewline;
  if (!options_.one_line) {
    out_.writef("%S:\t%S%S", {name, in_.has_header() ? in_.header() : "(none)", nl});
    return;
  }
  if (!in_.has_header()) return;
  // The interpreter path: the line from its first slash on.
  const char* line = in_.header();
  int slash = str::scan(line, '/');
  out_.writef("%S%S", {slash < 0 ? line : line + slash, nl});
}

}  // namespace vek::dumper
