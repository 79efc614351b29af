// Statements and blocks: compound statements with their locals,
// assignments, calls, conditionals, loops, RETURN, HALT and directives.
#include <cstring>

#include "compiler/parser.h"

namespace vek::compiler {

using namespace vcode;

// Entered with DO as the current token and left with the token after END. Locals take slot numbers
// as they are declared, then one STACK claims their words together; close_scope resets the slot
// counter and returns the count to release.
bool Parser::compound() {
  sym_.open_scope(sym_.local_slots);
  int first_slot = sym_.local_slots;
  lex_.scan();
  while (lex_.is(kVar) || lex_.is(kConst) || lex_.is(kStruct) || lex_.is(kHash) || lex_.is(kObject))
    declaration(true);
  int words = sym_.local_slots - first_slot;
  if (words) out_.op(STACK, words);
  // Overwritten by every statement, so only the last one counts: a RETURN with another statement
  // after it yields false.
  bool returned = false;
  while (!lex_.is(kEnd)) {
    if (lex_.is(kEof)) diag_.fatal("unexpected EOF");
    returned = statement();
  }
  lex_.scan();
  words = sym_.close_scope();
  if (words) out_.op(STACK, -words);
  return returned;
}

// True for a RETURN or for a block that ends in one. IF, IE and loops yield false even when a
// RETURN is inside, including an IE whose two branches both return.
bool Parser::statement() {
  Nested nested(*this);
  if (out_.debug) out_.op(LINE, lex_.line);
  switch (lex_.kind) {
    case kDo: return compound();
    case kSymbol: symbol_statement(); break;
    case kCall:
      indirect_call();
      out_.op(POP);
      lex_.expect_semicolon();
      break;
    case kSend:
      send();
      out_.op(POP);
      lex_.expect_semicolon();
      break;
    case kIf: if_statement(); break;
    case kIe: ie_statement(); break;
    case kWhile: while_statement(); break;
    case kFor: for_statement(); break;
    case kLeave: leave_or_loop(true); break;
    case kLoop: leave_or_loop(false); break;
    case kReturn: return_statement(); return true;
    case kHalt: halt_statement(); break;
    case kSemicolon: lex_.scan(); break;
    case kHash: directive(); break;
    // Only the ELSE itself is read past, so the statement behind it is parsed as an ordinary one.
    case kElse:
      diag_.error("ELSE with no matching IE");
      lex_.skip_one();
      break;
    default:
      diag_.error("bad statement");
      lex_.skip_to(kSemicolon);
      lex_.scan();
      break;
  }
  return false;
}

void Parser::symbol_statement() {
  int s = address_parse();
  switch (lex_.kind) {
    case kAssign: assignment(s); break;
    case kLParen:
      call(s, false);
      out_.op(POP);
      break;
    case kDot:
      message(s, -1);
      out_.op(POP);
      break;
    default:
      diag_.error("bad statement");
      lex_.skip_to(kSemicolon);
      lex_.scan();
      // The recovery has already read past the ';', so the check below would report a second
      // error.
      return;
  }
  lex_.expect_semicolon();
}

// A target s >= 0 is a plain symbol; a negative one is an address already computed, whose kind
// shows only in the pending instruction. The right side is parsed even after an error, to keep the
// tokens in step.
void Parser::assignment(int s) {
  if (s >= 0) {
    int flags = entry(s).flags;
    bool valid = !(flags & (CNST | PROC | OBJCT | CLSS));
    if (!valid)
      diag_.error("bad lvalue", name(s));
    else if (entry(s).size != 0) {
      diag_.error("missing subscript", name(s));
      valid = false;
    }
    if (!(flags & PROC)) out_.discard_pending();
    lex_.scan();
    expression();
    if (valid) store(s);
    return;
  }
  // The pending fetch must be examined before expression() emits code of its own. Turning it into
  // NORM or NORMB leaves the address for the STORE or STORB that follows the value.
  bool word = out_.pending_is(DEREF);
  bool byte = out_.pending_is(DREFB);
  if (word)
    out_.set_pending_op(NORM);
  else if (byte)
    out_.set_pending_op(NORMB);
  else
    diag_.error("bad lvalue");
  lex_.scan();
  expression();
  if (word)
    out_.op(STORE);
  else if (byte)
    out_.op(STORB);
}

// The "(condition) statement" of IF and IE: BRF to skip when false.
void Parser::guarded(int skip) {
  lex_.scan();
  lex_.expect_lparen();
  expression();
  lex_.expect_rparen();
  out_.op(BRF, skip);
  statement();
}

void Parser::if_statement() {
  int skip = out_.new_label();
  guarded(skip);
  out_.op(CLAB, skip);
}

// Order of the code: condition, BRF to otherwise, first branch, JUMP to end, otherwise, second
// branch, end.
void Parser::ie_statement() {
  int otherwise = out_.new_label();
  int end = out_.new_label();
  guarded(otherwise);
  out_.op(JUMP, end);
  out_.op(CLAB, otherwise);
  lex_.expect(kElse, "missing 'ELSE'");
  statement();
  out_.op(CLAB, end);
}

// loop_ describes the innermost loop only, so the outer one is saved and put back. LOOP jumps to
// the label before the condition, which is then tested again.
void Parser::while_statement() {
  Loop saved = loop_;
  loop_.next = out_.new_label();
  loop_.exit = out_.new_label();
  loop_.locals = sym_.local_slots;
  lex_.scan();
  lex_.expect_lparen();
  out_.op(CLAB, loop_.next);
  expression();
  out_.op(BRF, loop_.exit);
  lex_.expect_rparen();
  statement();
  out_.op(JUMP, loop_.next);
  out_.op(CLAB, loop_.exit);
  loop_ = saved;
}

// The limit is evaluated again on each pass, because the test label stands before it. LOOP jumps
// to next, where the variable is stepped before the test; jumping to test directly would skip the
// step. With a bad variable v is -1 and parsing goes on without code for it.
void Parser::for_statement() {
  Loop saved = loop_;
  loop_.next = out_.new_label();
  int test = out_.new_label();
  loop_.exit = out_.new_label();
  loop_.locals = sym_.local_slots;
  lex_.scan();
  lex_.expect_lparen();
  int v = -1;
  if (lex_.is(kSymbol)) {
    v = sym_.lookup(lex_.text, true);
    if (v >= 0 && ((entry(v).flags & (CNST | PROC | CLSS | OBJCT)) || entry(v).size != 0)) {
      diag_.error("bad variable in FOR", name(v));
      v = -1;
    }
    lex_.scan();
  } else {
    diag_.error("symbol expected");
  }
  lex_.expect_equals();
  expression();
  if (v >= 0) store(v);
  lex_.expect_comma(true);
  out_.op(CLAB, test);
  if (v >= 0) load(v);
  expression();
  int step = 1;
  if (lex_.is(kComma)) {
    lex_.scan();
    step = constant_expression();
  }
  lex_.expect_rparen();
  // The direction is fixed at compile time, hence the constant step. A step of 0 takes DNEXT, like
  // a negative one.
  out_.op(step > 0 ? UNEXT : DNEXT, loop_.exit);
  statement();
  out_.op(CLAB, loop_.next);
  if (v >= 0) {
    const Entry& e = entry(v);
    if ((e.flags & GLOBL) && (e.flags & IVAR))
      out_.op(INCI, e.value, step);
    else if (e.flags & GLOBL)
      out_.op(INCG, e.value, step);
    else
      out_.op(INCL, slot(v), step);
  }
  out_.op(JUMP, test);
  out_.op(CLAB, loop_.exit);
  loop_ = saved;
}

void Parser::leave_or_loop(bool leave) {
  lex_.scan();
  lex_.expect_semicolon();
  int target = leave ? loop_.exit : loop_.next;
  if (!target) {
    diag_.error(leave ? "LEAVE in wrong context" : "LOOP in wrong context");
    return;
  }
  // Blocks entered since the loop began still hold their locals: with 3 slots counted then and 5
  // now, STACK -2 drops them. local_slots itself stays, as the code that follows is still inside
  // those blocks.
  int words = sym_.local_slots - loop_.locals;
  if (words) out_.op(STACK, -words);
  out_.op(JUMP, target);
}

void Parser::return_statement() {
  lex_.scan();
  if (lex_.is(kSemicolon))
    out_.op(NUM, 0);
  else
    expression();
  lex_.expect_semicolon();
  if (!return_label_) {
    diag_.error("RETURN in wrong context");
    return;
  }
  // The value lies above the locals, so it is popped before they are dropped. Slots start at 1: a
  // counter of 4 means 3 words to release.
  out_.op(POP);
  int words = sym_.local_slots - 1;
  if (words) out_.op(STACK, -words);
  out_.op(JUMP, return_label_);
}

void Parser::halt_statement() {
  lex_.scan();
  int code = lex_.is(kSemicolon) ? 0 : constant_expression();
  out_.op(HALT, code);
  lex_.expect_semicolon();
}

void Parser::directive() {
  lex_.scan();
  bool valid = false;
  if (lex_.is(kSymbol) && std::strcmp(lex_.text, "classpath") == 0) {
    lex_.scan();
    if (lex_.is(kString)) {
      // Entry 0 is the first directory load_class tries.
      sym_.set_path(0, lex_.text);
      lex_.scan();
      valid = true;
    }
  } else if (lex_.is(kSymbol) && std::strcmp(lex_.text, "debug") == 0) {
    out_.debug = true;
    lex_.scan();
    valid = true;
  }
  if (!valid) {
    diag_.error("invalid # syntax");
    // Stops on the ';' without reading past it, so the check below still finds it.
    lex_.skip_to(kSemicolon);
  }
  lex_.expect_semicolon();
}

}  // namespace vek::compiler
