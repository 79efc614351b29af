/*
 * Encodes one instruction statement. Encoder::run() takes an optional size word, lets the
 * mnemonic's class choose the method that parses the operands, and checks the line end before
 * Code::commit() touches the image, so an error on the way leaves no partial instruction. The
 * methods share w_, the operand size added to opcodes, and code_, which collects the bytes in
 * order. A field for an undefined symbol is filled with zeros and recorded as a reference.
 */
#include "asm86/encoder.h"

#include <utility>

namespace vek::asm86 {

void Code::wait_for(const Operand& o, Ref kind, uint16_t addend) {
  // Must run before the field's bytes are added, as the current length is the field's place. There
  // is one slot, so an instruction can hold one reference.
  ref_at_ = length_;
  ref_symbol_ = o.symbol;
  ref_kind_ = kind;
  ref_addend_ = addend;
}

void Code::address(const Operand& o) {
  // For an undefined symbol the operand's value is kept as the addend: with foo+2 the field holds
  // 0 and the addend is 2.
  if (o.symbol >= 0) wait_for(o, Ref::Absolute, static_cast<uint16_t>(o.value));
  word(o.symbol >= 0 ? 0 : static_cast<unsigned>(o.value));
}

void Code::relative(const Operand& o, bool one_byte) {
  int n = one_byte ? 1 : 2;
  // The distance is symbol + value - (field position + origin + n). Symbol and position are
  // supplied later, so the addend holds the rest: with origin $100, value 0 and a word field it is
  // -$102, or $FEFE.
  if (o.symbol >= 0) {
    // The origin now, not when the symbol is defined, places this field.
    wait_for(o, one_byte ? Ref::Short : Ref::Relative, static_cast<uint16_t>(o.value - a_.image.origin - n));
    for (int i = 0; i < n; ++i) byte(0);
    return;
  }
  // Branches count from the end of the instruction. A near jmp at $100 has one opcode byte and a
  // two-byte field, so end is $103 and a target of $110 gives $0D.
  uint16_t end = static_cast<uint16_t>(a_.image.address() + length_ + n);
  uint16_t d = static_cast<uint16_t>(o.value - end);
  if (!one_byte) return word(d);
  // The difference wraps at 16 bits; read as signed, a backward branch becomes negative and can be
  // tested against the byte range.
  if (static_cast<int16_t>(d) < -128 || static_cast<int16_t>(d) > 127) a_.diag.fail(Msg::ShortOutOfRange);
  byte(d);
}

void Code::commit() {
  // Taken before emit() advances the size; it turns the field's place in the instruction into its
  // place in the image.
  uint16_t start = a_.image.size();
  a_.image.emit(bytes_, static_cast<size_t>(length_));
  if (ref_at_ >= 0)
    a_.symbols.refer(ref_symbol_, ref_kind_, static_cast<uint16_t>(start + ref_at_), ref_addend_);
}

namespace {

// The mnemonics that take a number into memory at a symbol.
constexpr std::string_view kDirectImmediate[] = {"add", "cmp", "mov", "test"};

class Encoder {
 public:
  Encoder(Assembly& a, const Mnemonic& m) : a_(a), m_(m), code_(a) {}
  void run();

 private:
  [[noreturn]] void bad() { a_.diag.fail(Msg::BadOperands); }
  Operand operand() { return parse_operand(a_); }
  void comma() {
    if (!a_.lexer.accept(Tok::Comma)) a_.diag.fail(Msg::CommaExpected);
  }
  // A register operand sets the operand size.
  void size_from(const Operand& o) {
    if (o.kind == Kind::Register) w_ = !o.byte;
  }
  void modrm(unsigned field, const Operand& o);
  void immediate(const Operand& o);
  void two();
  void one(unsigned opcode, unsigned field, const Operand& o);
  void shift();
  void branch();
  void stack();
  void interrupt();

  Assembly& a_;
  const Mnemonic& m_;
  Code code_;
  // Memory operands alone do not tell a size, so `inc [bx]` is a word operation unless `byte` is
  // written.
  bool w_ = true;       // word operands
  bool sized_ = false;  // byte or word written
};

// `field` arrives already shifted to bits 3 to 5. Any displacement is added here, so an immediate
// has to be added after this call.
void Encoder::modrm(unsigned field, const Operand& o) {
  switch (o.kind) {
    case Kind::Register: code_.byte(0xC0 | field | o.reg); break;
    case Kind::Direct:
      // Mode 0 with r/m 6 means a bare 16-bit address, not [bp].
      code_.byte(field | 6);
      code_.address(o);
      break;
    case Kind::Memory:
      code_.byte(static_cast<unsigned>(o.mod() << 6) | field | o.reg);
      if (o.mod() == 1) code_.byte(static_cast<unsigned>(o.value) & 0xFF);
      if (o.mod() == 2) code_.word(static_cast<unsigned>(o.value) & 0xFFFF);
      break;
    default: bad();
  }
}

void Encoder::immediate(const Operand& o) {
  // Needs the final w_, so size_from() must have seen the operands first.
  if (w_) return code_.word(static_cast<unsigned>(o.value) & 0xFFFF);
  // One short of the byte range below: −128 is refused.
  if (o.value < -127 || o.value > 255) a_.diag.fail(Msg::ValueTooBig, o.text);
  code_.byte(static_cast<unsigned>(o.value) & 0xFF);
}

void Encoder::two() {
  Operand d = operand();
  comma();
  Operand s = operand();
  unsigned I = m_.byte(0), B = m_.byte(1);
  // For the arithmetic group B serves twice: adc has B = $10, which is the opcode of its register
  // form and also operation 2 shifted left by 3. mov, test and xchg have B of $80 or more, and
  // their field is 0.
  unsigned n = B < 0x80 ? B : 0;  // the operation field of the immediate group
  bool mov = m_.name == "mov", test = m_.name == "test", xchg = m_.name == "xchg";
  if (test) {
    if (d.kind != Kind::Register && !(d.kind == Kind::Direct && s.kind == Kind::Immediate)) bad();
    // test gives the same flags either way round. The swap brings a memory operand into d, since
    // the load form below would add 2 to 84 and encode xchg.
    if (s.kind != Kind::Immediate) std::swap(d, s);
  }
  if (xchg) {
    // Exchanging has no direction bit: the register always goes in the
    // reg field, and there is no immediate form.
    if (s.kind == Kind::Immediate || s.kind == Kind::Offset) bad();
    // Left unswapped, the load form below would add 2 to 86 and encode mov.
    if (d.kind == Kind::Register && (s.kind == Kind::Memory || s.kind == Kind::Direct)) std::swap(d, s);
  }
  if (d.kind == Kind::Register && s.kind == Kind::Register && d.byte != s.byte) bad();
  size_from(d);
  size_from(s);
  Kind dk = d.kind, sk = s.kind;
  bool memory_d = dk == Kind::Memory || dk == Kind::Direct;
  if (dk == Kind::Register && sk == Kind::Register) {
    code_.byte(B + w_);
    // The source goes in the reg field and the destination in r/m: `add ax, bx` gives 01 D8.
    code_.byte(0xC0 | s.reg << 3 | d.reg);
  } else if (mov && dk == Kind::Register && sk == Kind::SegmentRegister && !d.byte) {
    code_.byte(0x8C);
    code_.byte(0xC0 | s.reg << 3 | d.reg);
  } else if (mov && dk == Kind::SegmentRegister && sk == Kind::Register && !s.byte) {
    code_.byte(0x8E);
    code_.byte(0xC0 | d.reg << 3 | s.reg);
  } else if (dk == Kind::Register && sk == Kind::Immediate) {
    if (mov) {
      // mov has a short form with the register in the opcode: `mov cx, 5` gives B9 05 00, while
      // `add cx, 5` takes the group form 81 C1 05 00.
      code_.byte(0xB0 + w_ * 8 + d.reg);
    } else {
      code_.byte(I + w_);
      code_.byte(0xC0 | n | d.reg);
    }
    immediate(s);
  } else if (dk == Kind::Register && sk == Kind::Offset && !d.byte) {
    if (mov) {
      // An address is always a word, so the word opcode is fixed here, without w_.
      code_.byte(0xB8 + d.reg);
    } else {
      code_.byte(I + 1);
      code_.byte(0xC0 | n | d.reg);
    }
    code_.address(s);
  } else if (dk == Kind::Register && (sk == Kind::Direct || sk == Kind::Memory)) {
    // Adding 2 sets the direction bit, from memory to register: `mov ax, [bx]` uses 88 + 2 + 1 =
    // 8B.
    code_.byte(B + 2 + w_);
    modrm(d.reg << 3, s);
  } else if (memory_d && sk == Kind::Register) {
    code_.byte(B + w_);
    modrm(s.reg << 3, d);
  } else if (memory_d && sk == Kind::Immediate) {
    // Other operations take a number into memory just through a register form: `or [bx], 1` is
    // accepted.
    if (dk == Kind::Direct && !find_in(kDirectImmediate, [&](std::string_view x) { return x == m_.name; }))
      bad();
    code_.byte(I + w_);
    modrm(n, d);
    immediate(s);
  } else {
    bad();
  }
}

void Encoder::one(unsigned opcode, unsigned field, const Operand& o) {
  if (o.kind != Kind::Register && o.kind != Kind::Memory && o.kind != Kind::Direct) bad();
  size_from(o);
  // There is no short register form: `inc ax` becomes FF C0.
  code_.byte(opcode + w_);
  modrm(field, o);
}

void Encoder::shift() {
  Operand d = operand();
  comma();
  Operand s = operand();
  // D0 shifts by 1 and D2 by cl, plus 1 for words: `shl ax, cl` gives D3 E0.
  unsigned opcode = m_.byte(0);
  // The count in cl does not make the operand a byte.
  if (s.kind == Kind::Register && s.byte && s.reg == 1)
    opcode += 2;
  else if (s.kind != Kind::Immediate || s.value != 1)
    bad();
  one(opcode, m_.byte(1), d);
}

void Encoder::branch() {
  Operand o = operand();
  // Three template bytes mean that near and indirect forms exist; a single byte is a short opcode
  // without an indirect form.
  bool near = m_.bytes() == 3;
  if (o.kind == Kind::Direct && o.letter) {
    code_.byte(m_.byte(0));
    return code_.relative(o, !near);
  }
  bool indirect = o.kind == Kind::Register || o.kind == Kind::Memory || !o.letter;
  if (!indirect) bad();
  if (!near) a_.diag.fail(Msg::InvalidIndirectBranch);
  // The target is a word: byte forms of FF are no branches.
  if ((o.kind == Kind::Register && o.byte) || (sized_ && !w_)) bad();
  if (o.kind != Kind::Register && o.kind != Kind::Memory && o.kind != Kind::Direct) bad();
  code_.byte(m_.byte(1));
  // `call bx` gives FF D3, from $C0, the field $10 and register 3.
  modrm(m_.byte(2), o);
}

void Encoder::stack() {
  Operand o = operand();
  if (o.kind == Kind::Register && !o.byte)
    code_.byte(m_.byte(0) + o.reg);
  else if (o.kind == Kind::SegmentRegister)
    code_.byte(static_cast<unsigned>(o.reg << 3) + m_.byte(1));
  else
    bad();
}

void Encoder::interrupt() {
  Operand o = operand();
  if (o.kind != Kind::Immediate) bad();
  if (o.value < 0 || o.value > 255) a_.diag.fail(Msg::ValueTooBig, o.text);
  // Interrupt 3 has its own one-byte opcode, CC; `int $21` gives CD 21.
  if (o.value == 3) return code_.byte(m_.byte(0));
  code_.byte(m_.byte(1));
  code_.byte(static_cast<unsigned>(o.value));
}

void Encoder::run() {
  Lexer& lex = a_.lexer;
  if (m_.cls != Class::Plain && m_.cls != Class::Word && lex.at(Tok::Name)) {
    // The view stays valid after next(), as token texts are kept until the line is left.
    std::string_view k = lex.peek().text;
    if (k == "byte" || k == "word") {
      lex.next();
      w_ = k == "word";
      sized_ = true;
    }
  }
  switch (m_.cls) {
    case Class::Plain: code_.byte(m_.byte(0)); break;
    case Class::Word: code_.word(m_.word()); break;
    case Class::Two: two(); break;
    case Class::One: one(m_.byte(0), m_.byte(1), operand()); break;
    case Class::Shift: shift(); break;
    case Class::Branch: branch(); break;
    case Class::Stack: stack(); break;
    case Class::Interrupt: interrupt(); break;
  }
  // Must come before commit(), so that trailing text costs the whole instruction.
  if (!lex.at_line_end()) a_.diag.fail(Msg::EolExpected);
  code_.commit();
}

}  // namespace

void assemble_instruction(Assembly& a, const Mnemonic& m) { Encoder(a, m).run(); }

}  // namespace vek::asm86
