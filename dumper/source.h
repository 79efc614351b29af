// One input file as the dumper reads it: byte by byte through a buffered
// stream, with the count of bytes read that serves as address and error
// position, and the start of the file (header line, magic, version).
#pragma once

#include <cstddef>
#include <cstdint>

#include "dumper/report.h"
#include "runtime/classlib/viostream.h"

namespace vek::dumper {

enum class Start { Empty, Vcode, Failed };

class Source {
 public:
  static constexpr size_t kHeaderMax = 256;

  // Opens path, or standard input for nullptr; false when it cannot be opened.
  bool open(const char* path);
  void close();

  // Checks the start of the file and leaves the input at INIT. The byte
  // counter runs on from the bytes read here.
  Start start(Report& report);

  // The next byte, or -1 at the end of the file.
  int next() {
    if (replay_ < kInitBytes) {
      ++count_;
      return init_[replay_++];
    }
    int c = in_.readc();
    if (c >= 0) ++count_;
    return c;
  }
  // A byte or a word of an instruction: bytes past the end read as 0xFF.
  uint8_t byte() {
    int c = next();
    return c < 0 ? 0xFF : static_cast<uint8_t>(c);
  }
  uint16_t word() {
    uint8_t lo = byte();
    return static_cast<uint16_t>(lo | byte() << 8);
  }
  // Skips n bytes of an instruction.
  void skip(uint16_t n) {
    for (uint16_t i = 0; i < n && next() >= 0; ++i) {
    }
  }

  uint64_t count() const { return count_; }
  // Reports the error that ends the file: a failed read, which cut the
  // bytes short and so is the cause of whatever else they look like, or
  // else what. Always false.
  bool error(Report& report, Message what, str::Arg arg = 0);
  // At the end of the bytes: true at the end of the file, false (reported)
  // when a read failed.
  bool ended(Report& report) { return !in_.failed() || error(report, Message::ReadFailed); }
  void reset_count() { count_ = 0; }

  bool has_header() const { return has_header_; }
  // The header line without its LF (empty without one).
  const char* header() const { return header_; }
  uint16_t version() const { return version_; }

 private:
  static constexpr size_t kInitBytes = 3;  // the magic byte and the version word

  io::Stream in_;
  char buffer_[1024];
  uint64_t count_ = 0;
  // The file is read once: the bytes of INIT read while checking the start
  // are handed out again rather than sought back to, which a pipe cannot do.
  uint8_t init_[kInitBytes] = {};
  size_t replay_ = kInitBytes;
  char header_[kHeaderMax + 1] = {};
  bool has_header_ = false;
  uint16_t version_ = 0;
};

}  // namespace vek::dumper
