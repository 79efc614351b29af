#include "classmgr/class_index.h"

#include <string_view>

#include "classmgr/files.h"
#include "runtime/core/replace.h"
#include "classmgr/report.h"
#include "runtime/classlib/viostream.h"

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

// Rewrites the index from a backup copy: the class's lines are replaced by
// the text of `ndx` (dropped when it is null), which is appended when there
// was none.
void rewrite(const std::string& base, const std::string& klass, const std::string* ndx) {
  const std::string index = base + "/classes/CLASSNDX";
  if (!exists(index)) fail(Message::CannotOpenClassIndex);
  std::string backup = index;
  backup.back() = '-';
  copy_file(index, backup);
  std::string text;
  if (ndx) text = read_entry(*ndx);

  io::Stream old;
  if (old.open(backup.c_str(), 512, io::kRead) < 0) fail(Message::CannotReopenIndexCopy);
  // The index stays as it was until the new one is complete.
  core::Replacement fresh(index);
  if (fresh.fd() < 0) fail(Message::CannotCreateNewIndex);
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
  if (out.flush() < 0 || !fresh.commit()) fail(Message::ErrorUpdatingIndex);
}

}  // namespace

void merge_index_line(const std::string& base, const std::string& klass, const std::string& ndx) {
  rewrite(base, klass, &ndx);
}

void remove_index_line(const std::string& base, const std::string& klass) { rewrite(base, klass, nullptr); }

}  // namespace vek::classmgr
