/*
 * Turns the tokens of one operand into an Operand holding its kind, register code, value and
 * source text. parse_operand lets parse_offset try first, then chooses by the next token, and at
 * the end folds one trailing + number into the result through add_displacement. Symbol names go
 * through refer, which stores either the value or the index of a symbol still undefined. Errors go
 * to a.diag.fail, and the code behind such a call relies on it not returning.
 */
#include "asm86/operands.h"

#include "asm86/mnemonics.h"
#include "asm86/numbers.h"

namespace vek::asm86 {

namespace {

bool is_letter(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }

const Register* find_register(std::string_view name) {
  return find_in(kRegisters, [&](const Register& r) { return r.name == name; });
}

// The value of a symbol, or the symbol to wait for.
void refer(Assembly& a, Operand& o, std::string_view name) {
  // For an undefined symbol o.value stays 0 and serves as the addend: var+3 before var is known
  // ends as symbol var with value 3.
  int s = a.symbols.intern(name);
  if (a.symbols.defined(s))
    o.value = a.symbols.value(s);
  else
    o.symbol = s;
}

// The displacement inside brackets after + or −: a number or @name of a
// symbol already defined.
int32_t displacement(Assembly& a) {
  Lexer& lex = a.lexer;
  if (lex.accept(Tok::At)) {
    if (!lex.at(Tok::Name)) a.diag.fail(Msg::SymbolExpected);
    Token n = lex.next();
    // Unlike intern, find enters nothing. The value must be known now because mod() picks a byte
    // or word displacement from it.
    int s = a.symbols.find(n.text);
    if (s < 0 || !a.symbols.defined(s)) a.diag.fail(Msg::UndefinedSymbol, n.text);
    return a.symbols.value(s);
  }
  Number d;
  if (!parse_number(lex, a.diag, d)) a.diag.fail(Msg::BadOperands);
  return d.value;
}

void memory(Assembly& a, Operand& o) {
  Lexer& lex = a.lexer;
  Token open = lex.next();
  if (!lex.at(Tok::Name)) a.diag.fail(Msg::BadOperands);
  std::string_view first = lex.next().text, second;
  bool minus = false;
  bool displaced = false;
  if (lex.at(Tok::Plus) || lex.at(Tok::Minus)) {
    minus = lex.next().kind == Tok::Minus;
    // A register after + is the second one of the form, so [bx+si-4] gives bx, si and -4. After a
    // minus only a displacement may follow.
    if (!minus && lex.at(Tok::Name) && find_register(lex.peek().text)) {
      second = lex.next().text;
      displaced = lex.at(Tok::Plus) || lex.at(Tok::Minus);
      if (displaced) minus = lex.next().kind == Tok::Minus;
    } else {
      displaced = true;
    }
  }
  if (displaced) {
    int32_t d = displacement(a);
    o.value = minus ? -d : d;
  }
  if (!lex.at(Tok::Close)) a.diag.fail(Msg::BadOperands);
  Token close = lex.next();
  const MemoryForm* f =
      find_in(kMemoryForms, [&](const MemoryForm& m) { return m.first == first && m.second == second; });
  if (!f || (displaced && !f->displacement)) a.diag.fail(Msg::BadOperands);
  o.kind = Kind::Memory;
  o.reg = f->rm;
  o.displaceable = f->displacement;
  // Some forms encode a displacement even when none is written: [bp] gets a zero byte.
  o.displaced = displaced || f->always;
  o.text = span(open.text, close.text);
}

// + number behind an operand.
void add_displacement(Assembly& a, Operand& o) {
  Lexer& lex = a.lexer;
  lex.next();
  Number d;
  if (!parse_number(lex, a.diag, d)) a.diag.fail(Msg::BadOffset);
  o.text = span(o.text, d.text);
  switch (o.kind) {
    case Kind::Register:
    case Kind::SegmentRegister: a.diag.fail(Msg::BadOperands);
    case Kind::Immediate:
      o.value += d.value;
      // The sum needs its own check: 65535+1 fails here, whereas the address cases below wrap to
      // 16 bits.
      if (o.value < -32768 || o.value > 65535) a.diag.fail(Msg::ValueTooBig, o.text);
      break;
    case Kind::Memory:
      if (!o.displaceable) a.diag.fail(Msg::BadOperands);
      o.displaced = true;
      o.value = static_cast<uint16_t>(o.value + d.value);
      break;
    // Wrapping also works for a symbol still undefined: an addend of -3 becomes $FFFD, and adding
    // $123 later gives $120.
    case Kind::Offset:
    case Kind::Direct: o.value = static_cast<uint16_t>(o.value + d.value); break;
  }
}

}  // namespace

bool parse_offset(Assembly& a, Operand& o) {
  Lexer& lex = a.lexer;
  const Token& t = lex.peek();
  if (t.kind != Tok::At && !(t.kind == Tok::Name && t.text == "offset")) return false;
  std::string_view start = lex.next().text;
  if (!lex.at(Tok::Name)) a.diag.fail(Msg::SymbolExpected);
  Token n = lex.next();
  o.kind = Kind::Offset;
  o.text = span(start, n.text);
  o.letter = is_letter(start[0]);
  refer(a, o, n.text);
  if (lex.at(Tok::Plus)) add_displacement(a, o);
  return true;
}

Operand parse_operand(Assembly& a) {
  Lexer& lex = a.lexer;
  Operand o;
  // The word offset is itself a Name token, so it must be tried before the Name case, which would
  // take it for a symbol.
  if (parse_offset(a, o)) return o;
  const Token& t = lex.peek();
  switch (t.kind) {
    case Tok::Name: {
      Token n = lex.next();
      o.text = n.text;
      o.letter = is_letter(n.text[0]);
      if (const Register* r = find_register(n.text)) {
        o.kind = Kind::Register;
        o.reg = r->number;
        o.byte = r->byte;
      } else if (const std::string_view* s =
                     find_in(kSegmentRegisters, [&](std::string_view s) { return s == n.text; })) {
        o.kind = Kind::SegmentRegister;
        // The number is the index of the entry, so the order of kSegmentRegisters matters.
        o.reg = static_cast<uint8_t>(s - kSegmentRegisters);
      } else {
        o.kind = Kind::Direct;
        refer(a, o, n.text);
      }
      break;
    }
    case Tok::Number:
    case Tok::Plus:
    case Tok::Minus: {
      Number n;
      parse_number(lex, a.diag, n);
      o.kind = Kind::Immediate;
      o.value = n.value;
      o.text = n.text;
      break;
    }
    case Tok::Open: memory(a, o); break;
    case Tok::String: a.diag.fail(Msg::BadOperands);
    default: a.diag.fail(Msg::OperandExpected);
  }
  if (lex.at(Tok::Plus)) add_displacement(a, o);
  return o;
}

}  // namespace vek::asm86
