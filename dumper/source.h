// One input file as the dumper reads it: through the shared Vcode reader,
// with the count of bytes read that serves as address and error position,
// and the start of the file (header line, magic, version).
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>

#include "dumper/report.h"
#include "vcode/reader.h"

namespace vek::dumper {

enum class Start { Empty, Vcode, Failed };

class Source {
 public:
  // Opens path, or standard input for nullptr; false when it cannot be opened.
  bool open(const char* path);
  void close();

  // Checks the start of the file and leaves the input at INIT. The byte
  // counter runs on from the bytes read here.
  Start start(Report& report);

  // The instructions, each missing byte read as 0xFF.
  vcode::Reader& reader() { return *in_; }

  uint64_t count() const { return (in_ ? in_->position() : 0) + offset_; }
  // Reports the error that ends the file: a failed read, which cut the
  // bytes short and so is the cause of whatever else they look like, or
  // else what. Always false.
  bool error(Report& report, Message what, str::Arg arg = 0);
  // At the end of the bytes: true at the end of the file, false (reported)
  // when a read failed.
  bool ended(Report& report) { return !in_->failed() || error(report, Message::ReadFailed); }
  void reset_count() { offset_ = -static_cast<int64_t>(in_ ? in_->position() : 0); }

  bool has_header() const { return has_header_; }
  // The header line without its LF (empty without one).
  const char* header() const { return header_.c_str(); }
  uint16_t version() const { return version_; }

 private:
  // The magic byte and the version word, read again as the INIT instruction.
  static constexpr size_t kInitBytes = 3;

  std::optional<vcode::Reader> in_;
  int fd_ = -1;
  // count() less the reader's position: the bytes of INIT read twice, or
  // the bytes before the counter was reset.
  int64_t offset_ = 0;
  std::string header_;
  bool has_header_ = false;
  uint16_t version_ = 0;
};

}  // namespace vek::dumper
