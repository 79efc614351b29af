/*
 * Runs one mode from start to end: names or list entries come in as lines on standard input, files
 * are summed through the shared data_ buffer, and list lines leave through the buffered out_.
 * Failures of the two standard streams are kept in flags, which run() turns into the exit code
 * after the mode has returned.
 */
#include "checksum/modes.h"

#include "runtime/core/core.h"
#include "checksum/lines.h"
#include "checksum/report.h"

namespace vek::checksum {

Run::Run() { out_.attach(1, out_buffer_, sizeof out_buffer_, io::kWrite); }

int Run::run(Mode mode) {
  switch (mode) {
    case Mode::Check: check(false); break;
    case Mode::Update: check(true); break;
    case Mode::Make: make(); break;
    case Mode::Digest: digest_input(); break;
  }
  // Text may still wait in out_buffer_, so a refused output can show here for the first time.
  if (!write_failed_ && out_.flush() < 0) write_failed_ = true;
  // A list cut short by a failing input is no list either.
  if (read_failed_) return 1;
  if (write_failed_) {
    // A list that did not arrive must not pass for a written one.
    report(Message::WriteError);
    return 1;
  }
  return 0;
}

bool Run::emit(const char* text, size_t n) {
  if (!write_failed_ && out_.write(text, n) < 0) write_failed_ = true;
  return !write_failed_;
}

bool Run::sum_file(const char* name, Sum& sum) {
  int fd = core::open(name, 0);
  if (fd < 0) {
    report(Message::CouldNotOpen, name);
    return false;
  }
  bool ok = digest(fd, data_, sizeof data_, sum);
  core::close(fd);
  if (!ok) report(Message::ReadError, name);
  return ok;
}

void Run::digest_input() {
  Sum sum;
  if (!digest(0, data_, sizeof data_, sum)) {
    report(Message::ReadError);
    read_failed_ = true;
    return;
  }
  // digest_line fills line_ and returns its length before emit runs.
  emit(line_, digest_line(line_, sum.state));
}

void Run::make() {
  Lines lines(0);
  Sum sum;
  while (const char* name = lines.next())
    if (sum_file(name, sum) && !emit(line_, list_line(line_, sum, name))) return;
  input_failed(lines);
}

void Run::input_failed(const Lines& lines) {
  if (!lines.failed()) return;
  report(Message::ReadError);
  read_failed_ = true;
}

void Run::check(bool update) {
  Lines lines(0);
  Sum sum;
  while (const char* line = lines.next()) {
    if (!scan_entry(line, entry_)) {
      report(Message::Corrupt);
      continue;
    }
    if (!sum_file(entry_.name, sum)) continue;
    const Sum& listed = entry_.sum;
    // For a one-byte file listed as 0001 0002, the counted 0001 0001 differs, so the size is
    // reported even when the state differs too.
    const bool size_differs = sum.blocks != listed.blocks || sum.last != listed.last;
    if (size_differs || sum.state != listed.state)
      report(update         ? Message::Updating
             : size_differs ? Message::SizeMismatch
                            : Message::Invalid,
             entry_.name);
    // Matching entries are written as well; only corrupt ones and files that gave no sum drop out
    // of the new list.
    if (update && !emit(line_, list_line(line_, sum, entry_.name))) return;
  }
  input_failed(lines);
}

}  // namespace vek::checksum
