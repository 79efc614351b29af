#include "dumper/listing.h"

#include "runtime/core/core.h"
#include "vcode/vcode.h"

namespace vek::dumper {

namespace {

constexpr uint16_t kMaxString = 255;

struct Formats {
  const char* head;  // address and name
  const char* word;  // one operand word
};
constexpr Formats kDecimal{"%5UD  %5LS", "  %6D"};
constexpr Formats kHex{"%4:0UX  %5LS", "  %4:0UX"};

// Reads n bytes and stores them as they are listed: printable ones as they
// are, a backslash doubled, any other byte as a backslash and two hex digits.
void escape(Source& in, uint16_t n, char* text) {
  for (uint16_t i = 0; i < n; ++i) {
    uint8_t b = in.byte();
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
  char text[kMaxString * 3 + 1];
  in.reset_count();
  for (;;) {
    uint64_t address = in.count();
    int c = in.next();
    if (c < 0) return in.ended(report);
    const vcode::OpInfo* op = vcode::info(static_cast<uint8_t>(c));
    if (!op) return report.error(in.count(), Message::InvalidListed, c);
    out.writef(f.head, {address, op->name});
    // The operands follow the table's description of the instruction number.
    uint16_t n = 0;
    for (const char* letter = vcode::operand_letters(op->operands); *letter; ++letter) {
      if (*letter == 'N') {
        n = in.word();
        out.writef(f.word, {n});
        continue;
      }
      if (n > kMaxString) return in.error(report, Message::StringSize, n);
      escape(in, n, text);
      out.writef("  \"%S\"", {text});
    }
    out.write(core::kNewline);
  }
}

}  // namespace vek::dumper
