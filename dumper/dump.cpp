// One run of the dumper: the files in order, each started, then listed,
// measured or shown by its header line, and closed.
#include "dumper/tool.h"

#include "dumper/listing.h"
#include "dumper/options.h"
#include "dumper/report.h"
#include "dumper/source.h"
#include "dumper/summary.h"
#include "runtime/classlib/viostream.h"
#include "runtime/classlib/vstring.h"
#include "runtime/core/core.h"
#include "runtime/core/tool_main.h"

namespace vek::dumper {

namespace {

class Dumper {
 public:
  Dumper(const Options& options, core::Diagnostics& diag) : options_(options), report_(out_, diag) {
    out_.attach(1, buffer_, sizeof buffer_, io::kWrite);
  }
  // 0, or 1 after the error that ended the run.
  int run();
  // Reports a failure that escaped the run, at the byte it was read to.
  void failed(Message what) { report_.error(in_.count(), what); }

 private:
  // Processes one file (nullptr: standard input); false after an error.
  bool file(const char* path);
  void header_line(const char* name);

  const Options& options_;
  char buffer_[1024];
  io::Stream out_;
  Report report_;
  Source in_;
};

int Dumper::run() {
  if (options_.files.empty()) return file(nullptr) ? 0 : 1;
  for (const char* path : options_.files)
    if (!file(path)) return 1;
  return 0;
}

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
  // A negative result means no slash, and the whole line is printed; "#! /bin/vkx" gives
  // "/bin/vkx".
  int slash = str::scan(line, '/');
  out_.writef("%S%S", {slash < 0 ? line : line + slash, nl});
}

}  // namespace

int run_tool(std::span<const char* const> args) {
  core::Diagnostics diag("VKDUMP: ");
  Options options;
  Dumper dumper(options, diag);
  const core::Failures failures{
      .out_of_memory = [&](core::Diagnostics&) { dumper.failed(Message::OutOfMemory); },
      .internal_error = [&](core::Diagnostics&) { dumper.failed(Message::Internal); }};
  return core::tool_main(
      diag,
      [&] {
        if (!parse(args, options)) {
          usage();
          return 1;
        }
        return dumper.run();
      },
      failures);
}

}  // namespace vek::dumper
