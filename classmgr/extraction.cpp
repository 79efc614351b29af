#include "classmgr/extraction.h"

#include <string>
#include <string_view>

#include "runtime/core/core.h"
#include "classmgr/files.h"
#include "classmgr/options.h"
#include "runtime/core/replace.h"
#include "classmgr/report.h"

namespace vek::classmgr {

namespace {

// The class runs from entry `first` through the module marker at `last`.
void write_class(const Directory& d, size_t first, size_t last, const std::string& path) {
  core::Replacement file(path);
  if (file.fd() < 0) fail(Message::FileCreationFailed, path);
  io::Stream out;
  out.attach(file.fd(), 512, io::kWrite);
  write_header(out, static_cast<uint16_t>(last - first + 1));
  for (size_t i = first; i <= last; ++i) {
    Entry e = d.entry(i);
    e.name = d.name_offset(i);
    write_entry(out, e);
  }
  for (size_t i = first; i <= last; ++i) {
    out.writes(d.name(i));
    out.writec('\0');
  }
  if (out.flush() < 0) fail(Message::FileWriteError);
  if (!file.commit()) fail(Message::FileCreationFailed, path);
}

}  // namespace

int extract(const Directory& d, const Extraction& what, io::Stream& console, core::Diagnostics& diag) {
  bool found = false, refused = false;
  for (size_t i = 0; i < d.size(); ++i) {
    if (!(d.entry(i).flags & kCLSS)) continue;
    size_t last = i;
    while (last < d.size() && d.entry(last).flags != 0) ++last;
    if (last == d.size()) fail(Message::MissingEndOfClass);
    const std::string_view name = d.name(i);
    if (what.only && name != what.only) continue;
    found = true;
    // The class name comes from the input file: it must name a file in the
    // current directory and nothing else.
    const std::string_view stem = name.substr(0, kMaxName);
    if (!is_plain_file_name(stem)) {
      console.flush();
      diag.error({}, text(Message::IllegalClassName), name);
      refused = true;
      continue;
    }
    const std::string path = std::string(stem) + ".dir";
    if (!what.quiet) console.writef("%S: ", {path});
    if (exists(path) && !what.force) {
      if (!what.quiet) console.writef("exists -- not replaced\r\n");
      continue;
    }
    write_class(d, i, last, path);
    if (!what.quiet) console.writef("extracted\r\n");
  }
  // A class left alone because its file exists was still found.
  if (!found && !what.quiet) {
    if (what.only) fail(Message::DirectoryNotFound, what.only);
    fail(Message::NoDirectoriesFound);
  }
  return refused ? 1 : 0;
}

}  // namespace vek::classmgr
