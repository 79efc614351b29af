#include "vcode/vcode.h"

namespace vek::vcode {

namespace {
constexpr Operands O = Operands::None, N = Operands::N, NN = Operands::NN, NB = Operands::NB,
                   NNB = Operands::NNB;
}

// code, name, operands, first operand is a label, directive
const OpInfo kTable[kCount] = {
    {0x00, "GLUE", O, false, false},  {0x81, "HINT", N, false, true},   {0x82, "CLAB", N, true, true},
    {0x83, "DLAB", N, true, true},    {0x84, "DATA", N, false, true},   {0x85, "CREF", N, true, true},
    {0x86, "DREF", N, true, true},    {0x87, "VEC", N, false, true},    {0x88, "STR", NB, false, true},
    {0x09, "HDR", O, false, false},   {0x0A, "END", O, false, false},   {0x0B, "MHDR", O, false, false},
    {0x0C, "ENDM", O, false, false},  {0x0D, "POP", O, false, false},   {0x0E, "DUP", O, false, false},
    {0x0F, "SWAP", O, false, false},  {0x90, "STACK", N, false, false}, {0x91, "CLEAN", N, false, false},
    {0x12, "NEG", O, false, false},   {0x13, "LNOT", O, false, false},  {0x14, "BNOT", O, false, false},
    {0x15, "MUL", O, false, false},   {0x16, "DIV", O, false, false},   {0x17, "UMUL", O, false, false},
    {0x18, "UDIV", O, false, false},  {0x19, "MOD", O, false, false},   {0x1A, "ADD", O, false, false},
    {0x1B, "SUB", O, false, false},   {0x1C, "BAND", O, false, false},  {0x1D, "BOR", O, false, false},
    {0x1E, "BXOR", O, false, false},  {0x1F, "BSHL", O, false, false},  {0x20, "BSHR", O, false, false},
    {0x21, "EQU", O, false, false},   {0x22, "NEQU", O, false, false},  {0x23, "LESS", O, false, false},
    {0x24, "GRTR", O, false, false},  {0x25, "LTEQ", O, false, false},  {0x26, "GTEQ", O, false, false},
    {0x27, "ULESS", O, false, false}, {0x28, "UGRTR", O, false, false}, {0x29, "ULTEQ", O, false, false},
    {0x2A, "UGTEQ", O, false, false}, {0xAB, "LDG", N, true, false},    {0xAC, "LDGV", N, true, false},
    {0xAD, "LDL", N, false, false},   {0xAE, "LDLV", N, false, false},  {0xAF, "LDI", N, false, false},
    {0xB0, "LDIV", N, false, false},  {0xB1, "LDLAB", N, true, false},  {0xB2, "NUM", N, false, false},
    {0x33, "SELF", O, false, false},  {0x34, "DEREF", O, false, false}, {0x35, "DREFB", O, false, false},
    {0x36, "NORM", O, false, false},  {0x37, "NORMB", O, false, false}, {0xB8, "SAVG", N, true, false},
    {0xB9, "SAVL", N, false, false},  {0xBA, "SAVI", N, false, false},  {0x3B, "STORE", O, false, false},
    {0x3C, "STORB", O, false, false}, {0xBD, "BRF", N, true, false},    {0xBE, "BRT", N, true, false},
    {0xBF, "NBRF", N, true, false},   {0xC0, "NBRT", N, true, false},   {0xC1, "JUMP", N, true, false},
    {0xC2, "UNEXT", N, true, false},  {0xC3, "DNEXT", N, true, false},  {0xC4, "HALT", N, false, false},
    {0xC5, "CALL", N, true, false},   {0x46, "CALR", O, false, false},  {0xC7, "CALX", N, false, false},
    {0xC8, "SYS", N, false, false},   {0xC9, "LIB", NB, false, true},   {0xCA, "ICALL", N, false, false},
    {0xCB, "ICALX", N, false, false}, {0xCC, "LINE", N, false, false},  {0xCD, "INIT", NN, false, true},
    {0xCE, "INCG", NN, true, false},  {0xCF, "INCI", NN, false, false}, {0xD0, "INCL", NN, false, false},
    {0xD1, "PUB", NNB, true, true},   {0xD2, "EXT", NNB, false, true},  {0xD3, "IPROC", NNB, false, true},
    {0xD4, "IREF", NNB, false, true}, {0xD5, "CMAP", NN, false, true},  {0xD6, "GSYM", NNB, false, true},
    {0xD7, "LSYM", NNB, false, true}, {0xD8, "ISYM", NNB, false, true},
};

const OpInfo* info(uint8_t byte) { return valid(byte) ? &kTable[number(byte)] : nullptr; }

int lookup(std::string_view name) {
  for (int i = 0; i < kCount; ++i)
    if (name == kTable[i].name) return i;
  return -1;
}

const char* operand_letters(Operands kind) {
  switch (kind) {
    case Operands::None: return "";
    case Operands::N: return "N";
    case Operands::NN: return "NN";
    case Operands::NB: return "NB";
    case Operands::NNB: return "NNB";
  }
  return "";
}

size_t Insn::size() const {
  Layout l = layout(op);
  return 1 + 2u * l.words + (l.count_word >= 0 ? bytes.size() : 0);
}

namespace {
void put_word(std::string& out, uint16_t w) {
  out.push_back(static_cast<char>(w & 0xFF));
  out.push_back(static_cast<char>(w >> 8));
}
}  // namespace

void encode(std::string& out, const Insn& insn) {
  Layout l = layout(insn.op);
  out.push_back(static_cast<char>(insn.op));
  if (l.words >= 1) put_word(out, insn.a);
  if (l.words == 2) put_word(out, insn.b);
  if (l.count_word >= 0) out.append(insn.bytes);
}

Builder& Builder::word(uint16_t v) {
  put_word(out_, v);
  return *this;
}

Builder& Builder::put(Op o, uint16_t a, uint16_t b, std::string_view bytes) {
  Insn i;
  i.op = kTable[o].code;
  i.a = a;
  i.b = b;
  i.bytes.assign(bytes);
  encode(out_, i);
  return *this;
}

Builder& Builder::str(Op o, std::string_view bytes) {
  return put(o, static_cast<uint16_t>(bytes.size()), 0, bytes);
}

Builder& Builder::name(Op o, uint16_t a, std::string_view bytes) {
  return put(o, a, static_cast<uint16_t>(bytes.size()), bytes);
}

}  // namespace vek::vcode
