#include "classmgr/class_index.h"

#include <string_view>

#include "classmgr/report.h"
#include "runtime/classlib/viostream.h"
#include "runtime/core/core.h"
#include "runtime/core/state_file.h"

namespace vek::classmgr {

namespace {

constexpr size_t kMaxEntry = 255;  // the longest index line of a class
constexpr size_t kLineBuffer = 255;

// The text of the .ndx file, given a line end of its own so that it never
// runs into the line after it.
std::string read_entry(const std::string& ndx) {
  io::Stream in;
  if (in.open(ndx.c_str(), 512, io::kRead) < 0) fail(Message::CannotOpenIndexFile);
  char text[kMaxEntry + 1];
  const long n = in.read(text, sizeof text);
  if (n > static_cast<long>(kMaxEntry)) fail(Message::IndexEntryTooLong);
  std::string entry(text, static_cast<size_t>(n));
  if (!entry.empty() && !entry.ends_with('\n')) entry += '\n';
  return entry;
}

}  // namespace

std::string index_path(const std::string& base) { return base + "/classes/CLASSNDX"; }

void stage_index(Staged& change, const std::string& base, const std::string& klass, const std::string* ndx) {
  const std::string index = index_path(base);
  // Never a wait on a FIFO at the index's name.
  const Handle current{core::open_state_file(index.c_str())};
  if (current.fd < 0) fail(Message::CannotOpenClassIndex);
  std::string backup = index;
  backup.back() = '-';
  core::Replacement& copy = change.copy(index, backup, current.fd);
  std::string text;
  if (ndx) text = read_entry(*ndx);

  // The new index is made from the copy.
  io::Stream old;
  if (core::seek(copy.fd(), 0, 0) < 0) fail(Message::CannotReopenIndexCopy);
  old.attach(copy.fd(), 512, io::kRead);
  core::Replacement& fresh =
      change.add(index, {Message::CannotCreateNewIndex, {}}, {Message::ErrorUpdatingIndex, {}});
  io::Stream out;
  out.attach(fresh.fd(), 512, io::kWrite);

  const std::string key = klass + ":";
  bool replaced = false, line_start = true, skipping = false;
  char piece[kLineBuffer + 1];
  while (long n = old.reads(piece)) {
    const std::string_view p(piece, static_cast<size_t>(n));
    // A line longer than the buffer comes in pieces; only its first piece
    // tells whose line it is.
    if (line_start) {
      skipping = p.starts_with(key);
      if (skipping && ndx) {
        out.write(text);
        replaced = true;
      }
    }
    if (!skipping) out.write(p);
    line_start = p.ends_with('\n');
  }
  if (ndx && !replaced) {
    if (!line_start) out.writec('\n');
    out.write(text);
  }
  if (out.flush() < 0) fail(Message::ErrorUpdatingIndex);
}

}  // namespace vek::classmgr
