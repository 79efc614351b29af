// The one definition of Vcode shared by every tool: the instruction table,
// the length rule, a streaming decoder and an encoder.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace vek::vcode {

inline constexpr uint8_t kMagic = 0xCD;  // the INIT opcode, first byte of every file
inline constexpr uint16_t kVersion = 7;
inline constexpr int kCount = 89;  // instruction numbers 0 .. 88
inline constexpr uint8_t kHasOperands = 0x80;

// Operand kinds, with the letters the dumper prints for them.
enum class Operands : uint8_t { None, N, NN, NB, NNB };

// Instruction numbers (the low 7 bits of the opcode byte).
enum Op : uint8_t {
  GLUE,
  HINT,
  CLAB,
  DLAB,
  DATA,
  CREF,
  DREF,
  VEC,
  STR,
  HDR,
  END,
  MHDR,
  ENDM,
  POP,
  DUP,
  SWAP,
  STACK,
  CLEAN,
  NEG,
  LNOT,
  BNOT,
  MUL,
  DIV,
  UMUL,
  UDIV,
  MOD,
  ADD,
  SUB,
  BAND,
  BOR,
  BXOR,
  BSHL,
  BSHR,
  EQU,
  NEQU,
  LESS,
  GRTR,
  LTEQ,
  GTEQ,
  ULESS,
  UGRTR,
  ULTEQ,
  UGTEQ,
  LDG,
  LDGV,
  LDL,
  LDLV,
  LDI,
  LDIV,
  LDLAB,
  NUM,
  SELF,
  DEREF,
  DREFB,
  NORM,
  NORMB,
  SAVG,
  SAVL,
  SAVI,
  STORE,
  STORB,
  BRF,
  BRT,
  NBRF,
  NBRT,
  JUMP,
  UNEXT,
  DNEXT,
  HALT,
  CALL,
  CALR,
  CALX,
  SYS,
  LIB,
  ICALL,
  ICALX,
  LINE,
  INIT,
  INCG,
  INCI,
  INCL,
  PUB,
  EXT,
  IPROC,
  IREF,
  CMAP,
  GSYM,
  LSYM,
  ISYM,
};
static_assert(ISYM == kCount - 1);

struct OpInfo {
  uint8_t code;      // the opcode byte as written: bit 7 set exactly when operands follow
  const char* name;  // upper case, as listed and reported
  Operands operands;
  bool label;      // the first operand is a label number
  bool directive;  // never executed; consumed by the loader
};

// Indexed by instruction number.
extern const OpInfo kTable[kCount];

constexpr uint8_t number(uint8_t byte) { return byte & 0x7F; }
constexpr bool valid(uint8_t byte) { return number(byte) < kCount; }
// nullptr for an invalid byte.
const OpInfo* info(uint8_t byte);
inline uint8_t code(Op op) { return kTable[op].code; }
inline const char* name(Op op) { return kTable[op].name; }
// The instruction number of an upper-case name, or -1.
int lookup(std::string_view name);
// "", "N", "NN", "NB" or "NNB".
const char* operand_letters(Operands kind);

// The length rule, decided by the opcode byte alone: one word when bit 7 is
// set, a second for 0xCD to 0xD8; a byte string counted by the first word
// (STR, LIB) or by the second (PUB, EXT, IPROC, IREF, GSYM, LSYM, ISYM).
struct Layout {
  uint8_t words;      // 0, 1 or 2
  int8_t count_word;  // -1 no byte string, 0 counted by the first word, 1 by the second
};
constexpr Layout layout(uint8_t byte) {
  Layout l{0, -1};
  if (byte & kHasOperands) l.words = (byte >= 0xCD && byte <= 0xD8) ? 2 : 1;
  if (byte == 0x88 || byte == 0xC9)
    l.count_word = 0;
  else if ((byte >= 0xD1 && byte <= 0xD4) || (byte >= 0xD6 && byte <= 0xD8))
    l.count_word = 1;
  return l;
}

// One decoded instruction or directive.
struct Insn {
  uint8_t op = 0;     // the opcode byte
  uint16_t a = 0;     // first operand word
  uint16_t b = 0;     // second operand word
  std::string bytes;  // the byte string of STR, LIB, PUB, EXT, IPROC, IREF, GSYM, LSYM, ISYM

  uint8_t number() const { return vcode::number(op); }
  bool is(Op o) const { return op == kTable[o].code; }
  // Encoded length in bytes.
  size_t size() const;
};

enum class Status {
  Ok,       // a whole instruction
  End,      // clean end of input before an opcode byte
  Invalid,  // opcode byte with a number above 88 (op holds it; nothing more read)
  Short,    // input ended inside the instruction; missing bytes read as `fill`
};

// Decodes one instruction from any source with `int get()` (−1 at the end).
// The operand words and byte count follow the opcode byte, not the table.
template <class Source>
Status decode(Source& in, Insn& insn, int fill = 0xFF) {
  int c = in.get();
  if (c < 0) return Status::End;
  insn.op = static_cast<uint8_t>(c);
  insn.a = insn.b = 0;
  insn.bytes.clear();
  if (!valid(insn.op)) return Status::Invalid;
  bool short_read = false;
  auto byte = [&]() -> uint8_t {
    int v = in.get();
    if (v < 0) {
      short_read = true;
      return static_cast<uint8_t>(fill);
    }
    return static_cast<uint8_t>(v);
  };
  auto word = [&]() -> uint16_t {
    uint8_t lo = byte();
    uint8_t hi = byte();
    return static_cast<uint16_t>(lo | hi << 8);
  };
  Layout l = layout(insn.op);
  if (l.words >= 1) insn.a = word();
  if (l.words == 2) insn.b = word();
  if (l.count_word >= 0 && !short_read) {
    uint16_t n = l.count_word == 0 ? insn.a : insn.b;
    insn.bytes.reserve(n);
    for (uint16_t i = 0; i < n && !short_read; ++i) {
      uint8_t v = byte();
      if (!short_read) insn.bytes.push_back(static_cast<char>(v));
    }
  }
  return short_read ? Status::Short : Status::Ok;
}

// Appends the encoding of insn by the layout of its opcode byte; the byte
// count word of a byte string is written as given in a or b.
void encode(std::string& out, const Insn& insn);

// Builds Vcode by instruction name, for tools and tests: the opcode byte is
// the table's, byte counts are taken from the strings.
class Builder {
 public:
  Builder& op(Op o) { return put(o, 0, 0, {}); }
  Builder& op(Op o, uint16_t a) { return put(o, a, 0, {}); }
  Builder& op(Op o, uint16_t a, uint16_t b) { return put(o, a, b, {}); }
  Builder& str(Op o, std::string_view bytes);               // STR, LIB
  Builder& name(Op o, uint16_t a, std::string_view bytes);  // PUB, EXT, IPROC, IREF, xSYM
  Builder& raw(std::string_view bytes) {
    out_.append(bytes);
    return *this;
  }
  Builder& byte(uint8_t v) {
    out_.push_back(static_cast<char>(v));
    return *this;
  }
  Builder& word(uint16_t v);
  const std::string& bytes() const { return out_; }
  operator const std::string&() const { return out_; }

 private:
  Builder& put(Op o, uint16_t a, uint16_t b, std::string_view bytes);
  std::string out_;
};

}  // namespace vek::vcode
