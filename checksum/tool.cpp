#include "checksum/tool.h"

#include <iterator>
#include <memory>
#include <optional>
#include <string_view>

#include "checksum/digest.h"
#include "checksum/lines.h"
#include "checksum/list.h"
#include "checksum/options.h"
#include "runtime/classlib/viostream.h"
#include "runtime/core/core.h"
#include "runtime/core/diagnostics.h"
#include "runtime/core/tool_main.h"

namespace vek::checksum {

namespace {

enum class Message : uint8_t {
  CouldNotOpen,
  ReadError,
  Corrupt,
  SizeMismatch,
  Invalid,
  Updating,
  WriteError,
};

constexpr const char* kText[] = {
    "could not open",   "file read error", "corrupt checksum entry", "file size mismatch",
    "invalid checksum", "updating",        "file write error",
};
static_assert(std::size(kText) == static_cast<size_t>(Message::WriteError) + 1);

// One run of the tool in one of its modes, with every buffer it uses.
class Run {
 public:
  explicit Run(core::Diagnostics& diag) : diag_(diag) {
    out_.attach(1, out_buffer_, sizeof out_buffer_, io::kWrite);
  }
  // The exit code: 0 when every file and entry was good (or, updating,
  // brought up to date); 1 after any other report, or when standard input
  // could not be read or standard output refused the list.
  int run(Mode mode);

 private:
  void digest_input();
  void make();
  void check(bool update);
  // The sum of the named file; false (reported) when it is skipped.
  bool sum_file(const char* name, Sum& sum);
  // False once standard output has failed.
  bool emit(const char* text, size_t n);
  // Reports a failed read of standard input, which ended the lines early.
  void input_failed(const Lines& lines);
  // "VKSUM: message", and ": name" when a file belongs to it.
  void report(Message what, const char* name = nullptr) {
    const char* text = kText[static_cast<size_t>(what)];
    if (what != Message::Updating) reported_ = true;
    diag_.error({}, text, name ? std::optional<std::string_view>(name) : std::nullopt);
  }

  core::Diagnostics& diag_;
  io::Stream out_;
  bool write_failed_ = false;
  bool read_failed_ = false;
  bool reported_ = false;  // a file or an entry was bad
  Entry entry_;
  char line_[kListLineMax + 1];
  char out_buffer_[8192];
  alignas(64) unsigned char data_[1 << 17];
};

int Run::run(Mode mode) {
  switch (mode) {
    case Mode::Check: check(false); break;
    case Mode::Update: check(true); break;
    case Mode::Make: make(); break;
    case Mode::Digest: digest_input(); break;
  }
  if (!write_failed_ && out_.flush() < 0) write_failed_ = true;
  // A list cut short by a failing input is no list either.
  if (read_failed_) return 1;
  if (write_failed_) {
    // A list that did not arrive must not pass for a written one.
    report(Message::WriteError);
    return 1;
  }
  // A script that checks a list must not hear "all good" about damage.
  return reported_ ? 1 : 0;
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
    const bool size_differs = sum.blocks != listed.blocks || sum.last != listed.last;
    if (size_differs || sum.state != listed.state)
      report(update         ? Message::Updating
             : size_differs ? Message::SizeMismatch
                            : Message::Invalid,
             entry_.name);
    if (update && !emit(line_, list_line(line_, sum, entry_.name))) return;
  }
  input_failed(lines);
}

}  // namespace

int run_tool(std::span<const char* const> args) {
  core::Diagnostics diag("VKSUM: ");
  return core::tool_main(diag, [&] {
    auto mode = parse(args);
    if (!mode) {
      usage();
      return 1;
    }
    return std::make_unique<Run>(diag)->run(*mode);
  });
}

}  // namespace vek::checksum
