// Expressions: precedence, short-circuit logic, the conditional, variables
// and subscripts, addresses, calls, messages and data literals.
#include <cstring>

#include "compiler/parser.h"

namespace vek::compiler {

using namespace vcode;

// For c -> a : b this emits c, BRF no, a, JUMP end, CLAB no, b, CLAB end. Both arms recurse into
// expression(), so in a -> b : c -> d : e the second conditional is the else arm of the first.
void Parser::expression() {
  disjunction();
  if (!lex_.is(kArrow)) return;
  int end = out_.new_label();
  int no = out_.new_label();
  out_.op(BRF, no);
  lex_.scan();
  expression();
  out_.op(JUMP, end);
  out_.op(CLAB, no);
  lex_.expect(kColon, "missing ':'");
  expression();
  out_.op(CLAB, end);
}

void Parser::disjunction() { logical(kOr, NBRT, &Parser::conjunction); }
void Parser::conjunction() { logical(kAnd, NBRF, &Parser::arithmetic); }

// Operands joined by \/ or /\: each but the last decides, through one
// label, whether the ones after it are evaluated.
void Parser::logical(int joiner, Op branch, void (Parser::*operand)()) {
  (this->*operand)();
  if (!lex_.is(joiner)) return;
  int done = out_.new_label();
  while (lex_.is(joiner)) {
    out_.op(branch, done);
    // Reached only when the branch is not taken: the tested operand is dropped so that the next
    // one takes its place, and one value is left at the label on either path.
    out_.op(POP);
    lex_.scan();
    (this->*operand)();
  }
  out_.op(CLAB, done);
}

// Binary operators by precedence, with a stack of pending operators.
void Parser::arithmetic() {
  // Five slots match the five precedence levels of binary operators, 3 to 7. The stack holds
  // strictly rising precedences, so a new level in kOperators needs another slot here.
  constexpr int kStack = 5;
  int stack[kStack];
  int depth = 0;
  factor();
  while (lex_.is(kBinary)) {
    int o = lex_.op;
    int precedence = kOperators[o].precedence;
    // Popping on equal precedence makes operators group to the left. In 2 - 3 * 4 + 5 the "+" pops
    // MUL and then SUB before 5 is parsed, and its own ADD comes out last.
    while (depth > 0 && kOperators[stack[depth - 1]].precedence >= precedence)
      out_.op(static_cast<Op>(kOperators[stack[--depth]].op));
    if (depth == kStack) diag_.fatal("binary(): stack overflow");
    stack[depth++] = o;
    lex_.scan();
    factor();
  }
  while (depth > 0) out_.op(static_cast<Op>(kOperators[stack[--depth]].op));
}

// Parses one operand and emits code that leaves its value. Prefix operators recurse into factor()
// rather than expression(), so -a * b negates a before multiplying.
void Parser::factor() {
  Nested nested(*this);
  switch (lex_.kind) {
    case kNumber:
      out_.op(NUM, lex_.value);
      lex_.scan();
      return;
    case kString: {
      // The data is emitted first, in the middle of the code, and LDLAB then loads its address
      // through the label.
      int label = string_data();
      out_.op(LDLAB, label);
      return;
    }
    case kPacked: {
      int label = packed_vector();
      out_.op(LDLAB, label);
      return;
    }
    case kLBracket: {
      int label = table(0);
      out_.op(LDLAB, label);
      return;
    }
    case kAddressOf: return address_of();
    case kLParen:
      lex_.scan();
      expression();
      lex_.expect_rparen();
      return;
    case kUnary: {
      // The operator is saved before scan() overwrites lex_.op, because its instruction must
      // follow the operand.
      Op o = static_cast<Op>(kOperators[lex_.op].op);
      lex_.scan();
      factor();
      out_.op(o);
      return;
    }
    case kBinary:
      // The lexer delivers "-" as a binary operator; at the start of an operand it means negation.
      // Another binary operator is reported and then parsed as if it were "-".
      if (lex_.op != lex_.op_minus) diag_.error("unexpected binary operator");
      lex_.scan();
      factor();
      out_.op(NEG);
      return;
    case kCall: return indirect_call();
    case kSend: return send();
    case kSymbol: return symbol_factor();
    default:
      diag_.error("bad expression");
      lex_.skip_one();
      return;
  }
}

void Parser::symbol_factor() {
  // The symbol is loaded before the next token tells how it is used. For a call or a message that
  // load is still the pending instruction, which lets call() and message() move it behind the
  // arguments.
  int s = address_parse();
  if (lex_.is(kLParen))
    call(s, false);
  else if (lex_.is(kDot))
    message(s, -1);
  else if (s >= 0 && (entry(s).flags & PROC))
    diag_.error("incomplete procedure call");
}

// A plain procedure name is accepted after CALL as well; call() turns that case back into a direct
// call.
void Parser::indirect_call() {
  lex_.scan();
  int s = address_parse();
  if (lex_.is(kLParen)) {
    call(s, true);
  } else if (lex_.is(kDot)) {
    diag_.error("CALL used in message");
    message(s, -1);
  } else {
    diag_.error("incomplete procedure call");
  }
}

// A variable with optional subscripts, loaded. Returns the symbol for a
// plain variable, −1 when subscripted or a constant.
int Parser::address_parse() {
  if (!lex_.want_symbol()) return -1;
  int s = sym_.lookup(lex_.text, false);
  // A name that lookup() does not find is handed to class_constant(), and its number is loaded.
  // There is no symbol to return, so callers see -1.
  if (s < 0) {
    out_.op(NUM, class_constant());
    return -1;
  }
  lex_.scan();
  int flags = entry(s).flags;
  if (flags & CNST)
    out_.op(NUM, entry(s).value);
  else if (flags & CLSS)
    out_.op(NUM, entry(s).size);
  else
    load(s);
  int result = s;
  // a[1][2] emits the load of a, NUM 1, DEREF, NUM 2, DEREF. A "::" subscript ends the chain,
  // since its result is a byte, and takes a bare factor: v::i+1 adds 1 to the byte v::i.
  while (lex_.is(kLBracket) || lex_.is(kByteSub)) {
    if (flags & (CNST | PROC | OBJCT | CLSS)) diag_.error("bad subscript", name(s));
    result = -1;
    if (lex_.is(kLBracket)) {
      lex_.scan();
      expression();
      out_.op(DEREF);
      lex_.expect_rbracket();
    } else {
      lex_.scan();
      factor();
      out_.op(DREFB);
      break;
    }
  }
  return result;
}

// Works by undoing the load that address_parse() has just emitted. With a subscript, the pending
// DEREF or DREFB becomes NORM or NORMB, so @v[3] ends in NORM with the same operands on the stack;
// a plain variable's load is replaced by an instruction that yields its address.
void Parser::address_of() {
  lex_.scan();
  int s = address_parse();
  if (s < 0) {
    if (out_.pending_is(DEREF))
      out_.set_pending_op(NORM);
    else if (out_.pending_is(DREFB))
      out_.set_pending_op(NORMB);
    else
      diag_.error("bad lvalue");
    return;
  }
  const Entry& e = entry(s);
  // load() emits nothing for a procedure, so the pending instruction then belongs to earlier code
  // and must be kept.
  if (!(e.flags & PROC)) out_.discard_pending();
  if (e.flags & (CNST | CLSS))
    diag_.error("unknown address", name(s));
  else if (e.flags & PROC)
    out_.op(LDLAB, e.value);
  else if ((e.flags & GLOBL) && (e.flags & IVAR))
    out_.op(LDIV, e.value);
  else if (e.flags & GLOBL)
    out_.op(LDGV, e.value);
  else
    out_.op(LDLV, slot(s));
}

// Frame slots of locals move up by one in a method (the caller's SELF
// lies below the frame); argument slots are negative and stay.
int Parser::slot(int s) const {
  int v = sym_.entry[s].value;
  return v > 0 ? v + local_shift_ : v;
}

// Must leave at most one instruction, and leave it pending, because address_of(), call() and
// message() discard or move it as a unit.
void Parser::load(int s) {
  const Entry& e = entry(s);
  if (e.flags & PROC) return;
  if (s == sym_.self) {
    out_.op(SELF);
    return;
  }
  // Objects and variables with a nonzero size are represented by their address, so they use the
  // same address instructions as address_of().
  bool vector = (e.flags & OBJCT) || e.size != 0;
  if ((e.flags & GLOBL) && (e.flags & IVAR))
    out_.op(vector ? LDIV : LDI, e.value);
  else if (e.flags & GLOBL)
    out_.op(vector ? LDGV : LDG, e.value);
  else
    out_.op(vector ? LDLV : LDL, slot(s));
}

// Selects among the same three kinds of storage as load(). Constants, procedures and classes are
// not checked for here, so the caller must have ruled them out.
void Parser::store(int s) {
  const Entry& e = entry(s);
  if ((e.flags & GLOBL) && (e.flags & IVAR))
    out_.op(SAVI, e.value);
  else if (e.flags & GLOBL)
    out_.op(SAVG, e.value);
  else
    out_.op(SAVL, slot(s));
}

// Emits the arguments from left to right and returns how many there were. It stops at the closing
// parenthesis without consuming it; an empty list gives 0.
int Parser::arguments() {
  int n = 0;
  if (lex_.is(kRParen)) return n;
  for (;;) {
    expression();
    ++n;
    if (!lex_.is(kComma)) return n;
    lex_.scan();
  }
}

// At "(": a direct call of a procedure, or CALL through a variable.
void Parser::call(int s, bool indirect) {
  bool valid;
  if (s < 0) {
    diag_.error("call of non-procedure");
    valid = false;
  } else {
    int flags = entry(s).flags;
    // A non-public procedure has a known label, so CALL in front of it makes no difference.
    if ((flags & (PROC | PUBLC)) == PROC) indirect = false;
    if (!indirect) {
      valid = (flags & (PROC | PUBLC)) == PROC;
      if (!valid) diag_.error("call of non-procedure", name(s));
    } else {
      // Only a variable of size 0 can hold a procedure pointer; an array or an object would supply
      // its own address instead.
      valid = !(flags & (CNST | CLSS | OBJCT | PUBLC)) && entry(s).size == 0;
      if (!valid) diag_.error("bad indirect call", name(s));
    }
  }
  lex_.expect_lparen();
  Pending target;
  // The pointer load is set aside so that it can follow the arguments. CALL f(1, 2) through a
  // global f becomes NUM 1, NUM 2, LDG f, CALR, CLEAN 2.
  if (valid && indirect) target = out_.take_pending();
  int n = arguments();
  if (valid) {
    const Entry& e = entry(s);
    if (!indirect) {
      // For a procedure, the size field holds the number of parameters.
      if (n != e.size) diag_.error("wrong number of arguments", name(s));
      out_.op((e.flags & EXTRN) ? CALX : CALL, e.value);
    } else {
      // The last argument may still be pending, and restore_pending() would overwrite it.
      out_.write_pending();
      out_.restore_pending(target);
      out_.op(CALR);
    }
    out_.op(CLEAN, n);
  }
  lex_.expect_rparen();
}

// After "." (or the class of SEND): the arguments, then the object, then
// the call. False when the message was abandoned.
bool Parser::message(int object, int cls) {
  // The receiver's load is withheld until the arguments are out: o.put(1, 2) emits NUM 1, NUM 2,
  // the load of o, the call, and CLEAN 3.
  Pending receiver = out_.take_pending();
  bool to_object = cls < 0;
  lex_.scan();
  bool valid = true;
  if (to_object) {
    // An object's size field holds its class, and a negative value gives no class to search. SELF
    // is usable only while a class is being compiled.
    if (object < 0 || !(entry(object).flags & OBJCT) || (object == sym_.self && sym_.current_class < 0) ||
        entry(object).size < 0) {
      diag_.error("invalid object", object >= 0 ? name(object) : "");
      valid = false;
    } else {
      cls = entry(object).size;
    }
  }
  if (!lex_.want_symbol("method name expected")) return false;
  int m = -1;
  if (valid) {
    // The class being compiled is searched with find_own_member(); other classes go through
    // find_member(), which is also given cache_top.
    m = cls == sym_.current_class ? sym_.find_own_member(cls, lex_.text)
                                  : sym_.find_member(cls, sym_.cache_top, lex_.text);
    // Sent to an object, a member that is no procedure counts as not found. SEND keeps it and gets
    // the "not a method" message instead.
    if (to_object && m >= 0 && !(entry(m).flags & PROC)) m = -1;
    sym_.mark_referenced(cls, m);
    if (m < 0)
      diag_.error("cannot answer message", lex_.text);
    else if ((entry(m).flags & (PROC | PUBLC)) != (PROC | PUBLC))
      diag_.error("not a method", lex_.text);
  }
  lex_.scan();
  if (!lex_.is(kLParen)) {
    diag_.error("incomplete message", m >= 0 ? name(m) : "");
    lex_.skip_to(kSemicolon);
    return false;
  }
  lex_.scan();
  int n = arguments();
  if (m >= 0 && n != entry(m).size) diag_.error("wrong number of arguments", name(m));
  out_.write_pending();
  out_.restore_pending(receiver);
  int flags = m >= 0 ? entry(m).flags : 0;
  // After an error the call is still emitted, with operand 0 if no member was found; the counted
  // error makes the run exit with 1.
  int value = m >= 0 ? entry(m).value : 0;
  out_.op((flags & EXTRN) ? CALX : (flags & IPROC) ? ICALX : CALL, value);
  // One more than the argument count, because the receiver was pushed as well.
  out_.op(CLEAN, n + 1);
  lex_.expect_rparen();
  return true;
}

// SEND(pointer, class, method(arguments)).
void Parser::send() {
  lex_.scan();
  lex_.expect_lparen();
  if (!lex_.want_symbol("expected variable in SEND")) return;
  int v = sym_.lookup(lex_.text, true);
  if (v < 0) {
    lex_.skip_to(kSemicolon);
    return;
  }
  if (entry(v).flags & (CNST | CLSS | OBJCT | PROC)) {
    diag_.error("bad pointer in SEND", name(v));
    lex_.skip_to(kSemicolon);
    return;
  }
  lex_.scan();
  lex_.expect_comma(true);
  if (!lex_.want_symbol("missing class in SEND")) return;
  int cls = sym_.visible_class(lex_.text, true);
  if (cls < 0) {
    lex_.skip_to(kSemicolon);
    return;
  }
  lex_.scan();
  // The comma stays current because message() begins by scanning past the token before the method
  // name, which is the "." in the other form.
  lex_.expect_comma(false);
  // Leaves the pointer's load pending for message() to take as the receiver.
  load(v);
  if (!message(v, cls)) return;
  // message() has consumed the parenthesis of the method's arguments; this one closes SEND itself.
  lex_.expect_rparen();
}

// A string literal's data where it stands; returns its label.
int Parser::string_data() {
  int label = out_.new_label();
  out_.op(DLAB, label);
  // The bytes must be written before scan() reuses lex_.text. The length is passed along, so a
  // zero byte inside the string does not end it.
  out_.counted(STR, lex_.text, lex_.length);
  lex_.scan();
  return label;
}

int Parser::packed_vector() {
  lex_.scan();
  if (!lex_.is(kLBracket)) {
    diag_.error("packed vector expected");
    lex_.skip_one();
    return 0;
  }
  lex_.scan();
  // The bytes are collected in packed_ first, since STR needs their count before the data.
  int n = 0;
  if (!lex_.is(kRBracket)) {
    for (;;) {
      if (lex_.is(kSymbol) || lex_.is(kNumber)) {
        int v = constant_expression();
        // Both signed and unsigned bytes are accepted, so 255 and %1 (minus one) store the same
        // byte.
        if (v > 255 || v < -128) diag_.error("vector member too big");
        if (n == kTableMax) diag_.fatal("table too big");
        packed_[n++] = static_cast<char>(v);
      } else {
        diag_.error("byte value expected");
        lex_.skip_one();
      }
      if (!lex_.is(kComma)) break;
      lex_.scan();
    }
  }
  if (n == 0) diag_.error("empty table");
  int label = out_.new_label();
  out_.op(DLAB, label);
  out_.counted(STR, packed_, n);
  lex_.expect_rbracket();
  return label;
}

// A table at the given nesting depth; the data of its string, packed and
// table members comes first, then its own words. Returns its label.
int Parser::table(int depth) {
  if (depth == kTableDepth) diag_.fatal("too many nested tables");
  // Each nesting depth has its own row, so an inner table cannot overwrite the members gathered
  // for the outer one.
  Member* members = members_[depth];
  int n = 0;
  auto record = [&](Op kind, int operand) {
    if (n == kTableMax) diag_.fatal("table too big");
    members[n++] = {kind, operand};
  };
  lex_.scan();
  for (bool more = !lex_.is(kRBracket); more;) {
    bool constant =
        lex_.is(kSymbol) || lex_.is(kNumber) || lex_.is_op(lex_.op_minus) || lex_.is_op(lex_.op_tilde);
    if (constant) {
      record(DATA, constant_expression());
    } else if (lex_.is(kString)) {
      record(DREF, string_data());
    } else if (lex_.is(kPacked)) {
      record(DREF, packed_vector());
    } else if (lex_.is(kLBracket)) {
      record(DREF, table(depth + 1));
    } else if (lex_.is(kAddressOf)) {
      lex_.scan();
      int s = -1;
      if (!lex_.is(kSymbol))
        diag_.error("symbol expected");
      else
        s = sym_.lookup(lex_.text, true);
      if (s < 0) {
        record(DATA, 0);
      } else {
        int flags = entry(s).flags;
        // Only procedures and globals outside an instance have a label to put in the data. Locals
        // and instance variables have no fixed address, so they are reported and a 0 is recorded.
        if (flags & PROC)
          record(CREF, entry(s).value);
        else if ((flags & GLOBL) && !(flags & IVAR))
          record(DREF, entry(s).value);
        else {
          diag_.error("unknown address", name(s));
          record(DATA, 0);
        }
      }
      if (lex_.is(kSymbol)) lex_.scan();
    } else if (lex_.is(kLParen)) {
      lex_.scan();
      for (;;) {
        // A parenthesised member is computed when the code runs: SAVG stores the value into a word
        // that is labelled here and laid out with the table below.
        expression();
        int label = out_.new_label();
        out_.op(SAVG, label);
        record(DLAB, label);
        if (!lex_.is(kComma)) break;
        lex_.scan();
      }
      lex_.expect_rparen();
    } else {
      diag_.error("table member expected");
      lex_.skip_one();
    }
    more = lex_.is(kComma);
    if (more) lex_.scan();
  }
  // With 2 as the next free label, [1, (x), "a"] emits the load of x, SAVG 2, DLAB 3 with the
  // string, and then DLAB 4, DATA 1, DLAB 2, DATA 0, DREF 3.
  int label = out_.new_label();
  out_.op(DLAB, label);
  if (n == 0) diag_.error("empty table");
  for (int i = 0; i < n; ++i) {
    out_.op(members[i].kind, members[i].operand);
    // Reserves the word behind the label, which SAVG fills at run time.
    if (members[i].kind == DLAB) out_.op(DATA, 0);
  }
  lex_.expect_rbracket();
  return label;
}

}  // namespace vek::compiler
