/*
 * Turns Vcode bytes into text by reading one instruction after another and printing the operands
 * its layout names; the end of the input, an invalid opcode or a cut instruction stops it.
 */
#include "vcode/listing.h"

#include <cstdio>

#include "vcode/reader.h"

namespace vek::vcode {

std::string list(std::string_view bytes) {
  std::string out;
  Reader in(bytes, Past::Report);
  Insn insn;
  char num[32];
  for (;;) {
    Status st = in.read(insn);
    if (st == Status::End) break;
    if (st == Status::Invalid) {
      std::snprintf(num, sizeof num, "?? 0x%02X\n", insn.op);
      out += num;
      break;
    }
    if (st == Status::Short) {
      out += "(short)\n";
      break;
    }
    out += kTable[insn.number()].name;
    Layout l = layout(insn.op);
    if (l.words >= 1) {
      // The cast makes the word signed: FFFFh is printed as -1.
      std::snprintf(num, sizeof num, " %d", static_cast<int16_t>(insn.a));
      out += num;
    }
    if (l.words == 2) {
      std::snprintf(num, sizeof num, " %d", static_cast<int16_t>(insn.b));
      out += num;
    }
    if (l.count_word >= 0) {
      out += " \"";
      // With a signed char, 80h would be negative and print as FFFFFF80 instead of 80.
      for (unsigned char c : insn.bytes) {
        if (c == '"' || c == '\\') {
          out += '\\';
          out += static_cast<char>(c);
        } else if (c < 32 || c > 126) {
          std::snprintf(num, sizeof num, "\\x%02X", c);
          out += num;
        } else {
          out += static_cast<char>(c);
        }
      }
      out += '"';
    }
    out += '\n';
  }
  return out;
}

}  // namespace vek::vcode
