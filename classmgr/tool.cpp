// One run of vkcm: its streams, its tables and the mode it was asked for.
#include "classmgr/tool.h"

#include <memory>
#include <optional>

#include "classmgr/description.h"
#include "classmgr/directory.h"
#include "classmgr/extraction.h"
#include "classmgr/index_line.h"
#include "classmgr/installation.h"
#include "classmgr/options.h"
#include "classmgr/report.h"
#include "runtime/classlib/viostream.h"
#include "runtime/core/diagnostics.h"
#include "runtime/core/replace.h"
#include "runtime/core/tool_main.h"

namespace vek::classmgr {

namespace {

constexpr size_t kBuffer = 512;

// The fixed tables of one run.
struct Tables {
  Directory directory;
  MakeTable make;
};

bool reads_input(Mode m) { return m != Mode::Install && m != Mode::Uninstall; }

int execute(const Options& o, io::Stream& console, core::Diagnostics& diag) {
  io::Stream in;
  if (reads_input(o.mode)) {
    if (o.input.empty()) {
      in.attach(0, kBuffer, io::kRead);
    } else if (in.open(o.input.c_str(), kBuffer, io::kRead) < 0) {
      fail(Message::CannotOpen, o.input);
    }
  }
  // An output file is written whole or not at all.
  std::optional<core::Replacement> file;
  io::Stream file_out;
  io::Stream* out = &console;
  if (o.has_output) {
    if (o.output.empty()) fail(Message::CannotCreate);
    file.emplace(o.output);
    if (file->fd() < 0) fail(Message::CannotCreate, o.output);
    file_out.attach(file->fd(), kBuffer, io::kWrite);
    out = &file_out;
  }

  auto tables = std::make_unique<Tables>();
  Directory& d = tables->directory;
  int status = 0;
  switch (o.mode) {
    case Mode::Make: tables->make.make(in, *out); break;
    case Mode::List:
      d.read(in);
      list(d, *out);
      break;
    case Mode::Index:
      d.read(in);
      write_index_line(d, o.name, *out);
      break;
    case Mode::Split:
    case Mode::Extract:
      d.read(in);
      status =
          extract(d, {o.mode == Mode::Extract ? o.name.c_str() : nullptr, o.quiet, o.force}, console, diag);
      break;
    case Mode::Install: install(o.name, base_directory(o), o.quiet, console); break;
    case Mode::Uninstall: uninstall(o.name, base_directory(o)); break;
    case Mode::None: break;
  }
  if (out->flush() < 0 || console.flush() < 0) fail(Message::FileWriteError);
  if (file && !file->commit()) fail(Message::CannotCreate, o.output);
  return status;
}

// Runs the mode and returns the exit status; every failure is reported
// here.
int run(const Options& o, core::Diagnostics& diag) {
  io::Stream console;
  console.attach(1, kBuffer, io::kWrite);
  try {
    return execute(o, console, diag);
  } catch (const Failure& f) {
    // What was written before the failure comes before its message.
    console.flush();
    report(f, diag);
    return 1;
  } catch (...) {
    console.flush();  // before the frame's report of what escaped
    throw;
  }
}

}  // namespace

int run_tool(std::span<char* const> args) {
  core::Diagnostics diag("VKCM: ");
  return core::tool_main(diag, [&] {
    Options o;
    switch (parse(args, o)) {
      case Parsed::Usage: write_usage(2); return 1;
      case Parsed::Help:
        if (write_help(1)) return 0;
        report({Message::FileWriteError, {}}, diag);
        return 1;
      case Parsed::Run: break;
    }
    return run(o, diag);
  });
}

}  // namespace vek::classmgr
