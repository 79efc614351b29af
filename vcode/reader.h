// The one Vcode reader: a file descriptor (or bytes in memory) read through
// a buffer, with the count of bytes consumed that the tools show as the
// input position, the optional header line, and instructions decoded by the
// length rule. How bytes missing at the end of the input read is the
// caller's choice (Past).
//
//   vcode::Reader in(0, vcode::Past::Report);
//   vcode::Insn insn;
//   while (in.read(insn) == vcode::Status::Ok) ...
//   // End: the input is over, unless in.failed() (a read error)
//
// A tool that must look at an instruction before its byte string is read
// takes it in steps: opcode(), operands() (or operand() word by word), then
// bytes(), skip() or its own limit on byte_count().
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "vcode/vcode.h"

namespace vek::vcode {

class Writer;

enum class Status {
  Ok,       // a whole opcode byte, head or byte string
  End,      // the input ended before an opcode byte
  Invalid,  // an opcode byte with a number above 88 (in h.op; nothing more read)
  Short,    // the input ended inside the instruction (Past::Report)
};

// Bytes that the input lacks inside an instruction.
enum class Past : uint8_t {
  Report,  // the instruction is cut: Status::Short (vkld, vkopt, vkdpf, vkcgexe)
  Fill,    // each reads as 0xFF and the instruction counts as whole (vkx, vkdump)
};

enum class Header {
  None,     // the first byte is not "#"; it has been put back
  Line,     // a header line was read up to and including its LF
  TooLong,  // no LF among the first `limit` bytes (all of them consumed)
  Empty,    // the input is empty
};

class Reader {
 public:
  static constexpr uint8_t kMissing = 0xFF;  // a byte read past the end
  static constexpr size_t kUnget = 4;        // bytes that unget() can give back

  // Reads fd through a buffer of `size` bytes, refilled whenever exhausted.
  // The input ends at the first refill that reads nothing or fails.
  Reader(int fd, Past past, size_t size = kBuffer);
  // Reads bytes that stay alive as long as the reader.
  Reader(std::string_view bytes, Past past);
  Reader(const Reader&) = delete;
  Reader& operator=(const Reader&) = delete;

  // Bytes taken from the input so far, less those given back.
  uint64_t position() const { return position_; }
  // True once a read failed: the end of the bytes is then no end of the input.
  bool failed() const { return failed_; }

  // From now on every byte consumed is also written to `copy` (once, however
  // often unget() gives it back), or nowhere for nullptr. A byte that the
  // copy cannot take ends the input, with copy_failed().
  void copy_to(Writer* copy);
  bool copy_failed() const { return copy_failed_; }

  // The next byte, or -1 at the end.
  int get() {
    if (pos_ == end_ && !refill()) return -1;
    uint8_t c = buf_[pos_++];
    ++position_;
    if (copy_ && position_ > copied_) return copy(c);
    return c;
  }
  // Gives back the last n bytes (at most kUnget): they are read again.
  void unget(size_t n = 1);

  // An optional header line whose LF must lie at a byte index below `limit`
  // (kVmHeaderLimit, kDumpHeaderLimit). The line, without its LF, is stored
  // in *line when line is not null.
  Header header(size_t limit, std::string* line = nullptr);

  // The opcode byte into h (its words 0): Ok, End or Invalid.
  Status opcode(Head& h);
  // The operand words that the layout of h.op gives, whatever its number.
  Status operands(Head& h);
  // Operand word i (0 or 1) if the layout of h.op has it.
  Status operand(Head& h, int i);
  // opcode() and, for a valid one, operands().
  Status head(Head& h);
  // A whole instruction, its byte string kept in insn.bytes.
  Status read(Insn& insn);

  Status word(uint16_t& w);
  // n bytes of a byte string into `to`, kept in full, or passed over.
  Status bytes(void* to, size_t n);
  Status bytes(std::string& to, size_t n);
  Status skip(size_t n);

 private:
  bool refill();
  int copy(uint8_t c);
  Status cut() const { return past_ == Past::Fill ? Status::Ok : Status::Short; }

  int fd_ = -1;
  Past past_;
  std::vector<uint8_t> own_;  // kUnget bytes kept from the last fill, then the buffer
  const uint8_t* buf_ = nullptr;
  size_t lo_ = 0, pos_ = 0, end_ = 0;  // the bytes from lo_ to pos_ can be given back
  uint64_t position_ = 0, copied_ = 0;
  Writer* copy_ = nullptr;
  bool ended_ = false, failed_ = false, copy_failed_ = false;
};

}  // namespace vek::vcode
