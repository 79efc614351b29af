#include "dumper/listing.h"

#include "runtime/core/core.h"
#include "vcode/vcode.h"

namespace vek::dumper {

namespace {

struct Formats {
  const char* head;  // address and name
  const char* word;  // one operand word
};
constexpr Formats kDecimal{"%5UD  %5LS", "  %6D"};
constexpr Formats kHex{"%4:0UX  %5LS", "  %4:0UX"};

// Stores n bytes as they are listed: printable ones as they are, a
// backslash doubled, any other byte as a backslash and two hex digits.
void escape(const uint8_t* bytes, uint16_t n, char* text) {
  for (uint16_t i = 0; i < n; ++i) {
    uint8_t b = bytes[i];
    if (b == '\\') {
      *text++ = '\\';
      *text++ = '\\';
    } else if (b < 32 || b > 126) {
      str::nformat(text, 4, "\\%2:0X", {b});
      text += 3;
    } else {
      *text++ = static_cast<char>(b);
    }
  }
  *text = '\0';
}

}  // namespace

bool unassemble(Source& in, io::Stream& out, const Options& options, Report& report) {
  const Formats& f = options.hex ? kHex : kDecimal;
  uint8_t bytes[vcode::kDumpStringMax];
  char text[vcode::kDumpStringMax * 3 + 1];
  in.reset_count();
  for (;;) {
    uint64_t address = in.count();
    vcode::Head h;
    vcode::Status s = in.reader().opcode(h);
    if (s == vcode::Status::End) return in.ended(report);
    if (s == vcode::Status::Invalid) return report.error(in.count(), Message::InvalidListed, h.op);
    // The operands follow the table's row for the instruction number,
    // whatever bit 7 of the byte says.
    const vcode::OpInfo& op = vcode::kTable[h.number()];
    h.op = op.code;
    in.reader().operands(h);
    out.writef(f.head, {address, op.name});
    vcode::Layout l = vcode::layout(h.op);
    if (l.words >= 1) out.writef(f.word, {h.a});
    if (l.words == 2) out.writef(f.word, {h.b});
    if (int n = vcode::byte_count(h); n >= 0) {
      if (n > vcode::kDumpStringMax) return in.error(report, Message::StringSize, n);
      in.reader().bytes(bytes, static_cast<size_t>(n));
      escape(bytes, static_cast<uint16_t>(n), text);
      out.writef("  \"%S\"", {text});
    }
    out.write(core::kNewline);
  }
}

}  // namespace vek::dumper
