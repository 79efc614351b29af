#include "dumper/summary.h"

#include <array>

#include "runtime/core/core.h"
#include "vcode/vcode.h"

namespace vek::dumper {

namespace {

using vcode::Op;

// The directives whose bytes are not text; every other opcode, HINT and
// IREF included, counts as text.
constexpr Op kNonText[] = {
    Op::CLAB,  Op::CMAP, Op::CREF, Op::DATA, Op::DLAB, Op::DREF, Op::EXT, Op::GSYM, Op::INIT,
    Op::IPROC, Op::ISYM, Op::LIB,  Op::LINE, Op::LSYM, Op::PUB,  Op::STR, Op::VEC,
};

constexpr std::array<bool, vcode::kCount> kIsNonText = [] {
  std::array<bool, vcode::kCount> t{};
  for (Op op : kNonText) t[op] = true;
  return t;
}();

// The data that a directive appends, in bytes.
uint16_t data_bytes(uint8_t number, uint16_t n) {
  switch (number) {
    case Op::DATA:
    case Op::CREF:
    case Op::DREF: return 2;
    case Op::VEC: return static_cast<uint16_t>(vcode::vec_bytes(n));
    case Op::STR: return static_cast<uint16_t>(vcode::str_bytes(n));
    default: return 0;
  }
}

}  // namespace

bool measure(Source& in, Report& report, Sizes& sizes) {
  uint16_t non_text = 0, data = 0;
  // A frame is released on every path out of a procedure, so read in file
  // order it can drop below 0 after an early return; such a frame is never
  // the largest. Counted wide, a frame of 32 KB or more still is.
  int64_t frame = 0, largest = 0;
  for (;;) {
    uint64_t before = in.count();
    vcode::Head h;
    vcode::Status s = in.reader().opcode(h);
    if (s == vcode::Status::End) {
      if (!in.ended(report)) return false;
      break;
    }
    uint8_t number = h.number();
    if (number == Op::GLUE || s == vcode::Status::Invalid)
      return report.error(in.count(), Message::InvalidMeasured, h.op);
    // Read by the table's row for the number, as the listing reads it.
    h.op = vcode::code(static_cast<Op>(number));
    in.reader().operands(h);
    if (int n = vcode::byte_count(h); n >= 0) in.reader().skip(static_cast<size_t>(n));
    uint16_t first = h.a;
    // The bytes consumed: for a whole instruction the opcode byte, two per
    // word and the counted bytes; a cut one counts what the file held.
    uint16_t size = static_cast<uint16_t>(in.count() - before);
    data = static_cast<uint16_t>(data + data_bytes(number, first));
    if (number == Op::STACK) frame += 2 * static_cast<int16_t>(first);
    if (number == Op::HDR || number == Op::MHDR) frame = 0;
    if (frame > largest) largest = frame;
    if (kIsNonText[number]) non_text = static_cast<uint16_t>(non_text + size);
  }
  sizes.image = static_cast<uint16_t>(in.count());
  sizes.text = static_cast<uint16_t>(sizes.image - non_text);
  sizes.data = data;
  sizes.frame = static_cast<uint16_t>(largest);
  return true;
}

void print_summary(io::Stream& out, const Options& options, const char* name, const Source& in,
                   const Sizes& s) {
  const auto nl = core::kNewline;
  if (options.one_line) {
    // Unsigned in hexadecimal too: sizes of 32 KB and more are not negative.
    out.writef(options.hex ? "v=%D i=%4:0UX t=%4:0UX d=%4:0UX s=%4:0UX %S%S"
                           : "v=%D i=%5:0UD t=%5:0UD d=%5:0UD s=%5:0UD %S%S",
               {in.version(), s.image, s.text, s.data, s.frame, name, nl});
    return;
  }
  if (in.has_header())
    out.writef(options.hex ? "Vcode version:    %4D (%S)%S" : "Vcode version:    %5D (%S)%S",
               {in.version(), in.header(), nl});
  else
    out.writef(options.hex ? "Vcode version:    %4D%S" : "Vcode version:     %4D%S", {in.version(), nl});
  out.writef("load image size:  %5UD%S", {s.image, nl});
  out.writef("text length:      %5UD%S", {s.text, nl});
  out.writef("data length:      %5UD%S", {s.data, nl});
  out.writef("min stack size:   %5UD + 256%S", {s.frame, nl});
}

}  // namespace vek::dumper
