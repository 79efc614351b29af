// The one definition of Vcode shared by every tool: the instruction table
// made from vcode/instructions.def, the length rule, the directive data
// sizes, the limits of the format and of its readers, and the one writer
// (vcode/writer.cpp). The reader is vcode/reader.h.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace vek::vcode {

inline constexpr uint8_t kMagic = 0xCD;  // the INIT opcode, first byte of every file
inline constexpr uint16_t kVersion = 7;
inline constexpr uint8_t kHasOperands = 0x80;
// The tools read and write Vcode in blocks of this size.
inline constexpr size_t kBuffer = 1024;

// Limits. Every reader accepts labels below kLabels.
inline constexpr int kLabels = 4096;
// Interface IDs that vkx and vkcgexe bind; vkdpf keeps a table of its own.
inline constexpr int kInterfaces = 256;
inline constexpr int kFilterInterfaces = 1024;
// Names of PUB, EXT, IPROC and IREF: vkx keeps this much, vkld refuses and
// vktrn cuts a longer one.
inline constexpr int kNameMax = 255;
// The header line's LF lies at a byte index below the limit: vkx and vkdump.
inline constexpr size_t kVmHeaderLimit = 1023;
inline constexpr size_t kDumpHeaderLimit = 256;
// Byte strings that vkdump lists, and that vkcgexe holds.
inline constexpr int kDumpStringMax = 255;
inline constexpr int kCodegenStringMax = 515;

// The data a directive appends: VEC n words (one for VEC 0); STR n bytes
// and a NUL, and one more NUL to an even end (the data position is even).
constexpr uint32_t vec_bytes(uint16_t n) { return n ? 2u * n : 2u; }
constexpr uint32_t str_bytes(uint16_t n) { return (n + 2u) & ~1u; }

// Operand kinds, with the letters the dumper prints for them.
enum class Operands : uint8_t { None, N, NN, NB, NNB };

// What an instruction is to the VM: executed, executed and able to fault
// (its opcode is kept for the report), or a directive (never executed).
enum class Role : uint8_t { Exec, Fault, Directive };

// Instruction numbers (the low 7 bits of the opcode byte).
enum Op : uint8_t {
#define VCODE_OP(name, code, operands, label, role) name,
#include "vcode/instructions.def"
};

struct OpInfo {
  uint8_t code;      // the opcode byte as written: bit 7 set exactly when operands follow
  const char* name;  // upper case, as listed and reported
  Operands operands;
  bool label;  // the first operand is a label number
  Role role;
  bool directive;  // never executed; consumed by the loader
};

// Indexed by instruction number.
inline constexpr OpInfo kTable[] = {
#define VCODE_OP(name, code, operands, label, role) \
  {code, #name, Operands::operands, label, Role::role, Role::role == Role::Directive},
#include "vcode/instructions.def"
};
inline constexpr int kCount = sizeof kTable / sizeof kTable[0];  // instruction numbers 0 .. 88
static_assert(kCount == 89 && ISYM == kCount - 1);

constexpr uint8_t number(uint8_t byte) { return byte & 0x7F; }
constexpr bool valid(uint8_t byte) { return number(byte) < kCount; }
// nullptr for an invalid byte.
const OpInfo* info(uint8_t byte);
constexpr uint8_t code(Op op) { return kTable[op].code; }
constexpr const char* name(Op op) { return kTable[op].name; }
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
  if (byte & kHasOperands) l.words = (byte >= code(INIT) && byte <= code(ISYM)) ? 2 : 1;
  if (byte == code(STR) || byte == code(LIB))
    l.count_word = 0;
  else if ((byte >= code(PUB) && byte <= code(IREF)) || (byte >= code(GSYM) && byte <= code(ISYM)))
    l.count_word = 1;
  return l;
}

// The rows agree with the length rule: bit 7 exactly for operands, two
// words exactly for NN and NNB, a byte string exactly for NB and NNB.
constexpr bool rows_follow_the_length_rule() {
  for (int n = 0; n < kCount; ++n) {
    const OpInfo& o = kTable[n];
    Layout l = layout(o.code);
    bool string = o.operands == Operands::NB || o.operands == Operands::NNB;
    bool two = o.operands == Operands::NN || o.operands == Operands::NNB;
    if (number(o.code) != n || (l.words > 0) != (o.operands != Operands::None) || (l.words == 2) != two ||
        (l.count_word >= 0) != string || (string && l.count_word != (two ? 1 : 0)))
      return false;
  }
  return true;
}
static_assert(rows_follow_the_length_rule());

// An opcode byte and the operand words that its layout gives (0 where it
// gives none).
struct Head {
  uint8_t op = 0;
  uint16_t a = 0;
  uint16_t b = 0;

  uint8_t number() const { return vcode::number(op); }
  bool is(Op o) const { return op == code(o); }
};

// The byte count of the string that follows h, or -1 when none does.
constexpr int byte_count(const Head& h) {
  Layout l = layout(h.op);
  return l.count_word < 0 ? -1 : l.count_word == 0 ? h.a : h.b;
}

// Encoded length of the instruction whose bytes begin at p, by the length
// rule (the count word, if any, must be there).
size_t encoded_size(const uint8_t* p);

// One decoded instruction or directive.
struct Insn : Head {
  std::string bytes;  // the byte string of STR, LIB, PUB, EXT, IPROC, IREF, GSYM, LSYM, ISYM

  // Encoded length in bytes.
  size_t size() const;
};

// The one Vcode writer: instructions encoded by the length rule of their
// opcode byte, into memory or to a file descriptor through a buffer.
//
//   vcode::Writer out(1);             // standard output, 1024-byte buffer
//   out.op(vcode::INIT, 7, 1).name(vcode::IPROC, 1, "vek_write");
//   if (!out.flush()) ...             // "file write error"
//
//   vcode::Builder b;                 // in memory, for tests and tools
//   b.op(vcode::NUM, 3).str(vcode::STR, "hi");
//   std::string bytes = b;

// The most bytes a head encodes to: the opcode byte and two words.
inline constexpr size_t kHeadBytes = 5;

// Stores the opcode byte of h and the operand words its layout gives at out;
// the number of bytes stored.
size_t encode(const Head& h, uint8_t* out);

class Writer {
 public:
  // Collects the bytes in memory (bytes()).
  Writer() = default;
  // Writes to fd through a buffer of `size` bytes, written out when a byte
  // finds it full and by flush(); with size 0 every call writes at once.
  explicit Writer(int fd, size_t size = kBuffer) : fd_(fd), size_(size) { buf_.reserve(size); }

  // An instruction by name: the table's opcode byte and the words its
  // layout takes of a and b.
  Writer& op(Op o, uint16_t a = 0, uint16_t b = 0) { return head({code(o), a, b}); }
  // STR, LIB: the count and the bytes.
  Writer& str(Op o, std::string_view bytes);
  // PUB, EXT, IPROC, IREF and the symbol directives: a word, the count, the bytes.
  Writer& name(Op o, uint16_t a, std::string_view bytes);
  // Any opcode byte with its words; a byte string, if its layout has one,
  // is for the caller to write (raw), counted by a or b as given.
  Writer& head(const Head& h);
  // h and its byte string as they are.
  Writer& insn(const Insn& i);

  Writer& byte(uint8_t v) {
    if (fd_ >= 0 && buf_.size() >= size_) return raw(&v, 1);
    buf_.push_back(static_cast<char>(v));
    return *this;
  }
  Writer& word(uint16_t w) { return byte(static_cast<uint8_t>(w)).byte(static_cast<uint8_t>(w >> 8)); }
  Writer& raw(std::string_view bytes) { return raw(bytes.data(), bytes.size()); }
  Writer& raw(const void* bytes, size_t n);

  // Writes the buffered bytes; false (and failed() from then on) when the
  // file takes fewer bytes than offered. Nothing is flushed implicitly.
  bool flush();
  bool failed() const { return failed_; }

  // What a writer in memory holds.
  const std::string& bytes() const { return buf_; }
  operator const std::string&() const { return buf_; }

 private:
  void write_out(const char* p, size_t n);

  int fd_ = -1;
  size_t size_ = 0;
  std::string buf_;
  bool failed_ = false;
};

// The writer in memory, by the name the tests build Vcode with.
using Builder = Writer;

}  // namespace vek::vcode
