/*
 * Evaluates constant expressions in one scan by imitating the machine's operand stack. Simple
 * operands are stacked as the positions of their instructions, so an operator can find its
 * operands' code and rewrite it in place; a result that stays computed at run time is stacked as
 * kComputed. Removed instructions turn into GLUE, which keeps the stacked positions valid.
 * Separately, the last three positions passed let a store recognise the load, constant and
 * addition before it and merge the four into one increment.
 */
#include "optimizer/fold.h"

#include "optimizer/errors.h"
#include "optimizer/simplify.h"

namespace vek::optimizer {

using namespace vcode;

namespace {

constexpr int16_t kComputed = FoldTables::kComputed;

enum class Kind { Other, Simple, Unary, Binary, Neutral };

// What falls under Other, LDI and the stores among it, makes run() forget the pending operands,
// since their place on the stack is no longer known.
Kind kind(int op) {
  switch (op) {
    case LDG:
    case LDGV:
    case LDL:
    case LDLV:
    case LDLAB:
    case NUM: return Kind::Simple;
    case NEG:
    case LNOT:
    case BNOT: return Kind::Unary;
    case MUL:
    case DIV:
    case MOD:
    case ADD:
    case SUB:
    case BAND:
    case BOR:
    case BXOR:
    case BSHL:
    case BSHR:
    case EQU:
    case NEQU:
    case LESS:
    case GRTR:
    case LTEQ:
    case GTEQ:
    case UMUL:
    case UDIV:
    case ULESS:
    case UGRTR:
    case ULTEQ:
    case UGTEQ: return Kind::Binary;
    // Data and symbol directives, and line numbers, leave pending operands alone.
    case DLAB:
    case DATA:
    case CREF:
    case DREF:
    case VEC:
    case STR:
    case LIB:
    case GLUE:
    case LINE:
    case IPROC:
    case IREF:
    case GSYM:
    case LSYM:
    case ISYM: return Kind::Neutral;
    default: return Kind::Other;
  }
}

class Folder {
 public:
  Folder(Chunk& c, FoldTables& t) : c_(c), t_(t) {}
  void run();

 private:
  bool is_num(int16_t e) const { return e != kComputed && c_.is(e, NUM); }
  bool is_num(int16_t e, int16_t v) const { return is_num(e) && c_.first(e) == static_cast<uint16_t>(v); }
  void push(int p) {
    if (t_.depth == FoldTables::kStack - 1) fail("FOLDEXPR: stack overflow");
    t_.stack[t_.depth++] = static_cast<int16_t>(p);
  }
  void unary(int op, int p);
  int16_t binary(int op, int p, int16_t a, int16_t b);
  bool simplify(int op, int p, int16_t a, int16_t b, int16_t& result);
  void increment(int l, int s);

  Chunk& c_;
  FoldTables& t_;
};

void Folder::run() {
  t_.depth = 0;
  // 0 doubles as a real position, so a load at the very start of the chunk is not considered for
  // an increment.
  t_.history[0] = t_.history[1] = t_.history[2] = 0;
  for (int p = 0; p < c_.length; p = c_.next(p)) {
    int op = c_.op(p);
    switch (kind(op)) {
      case Kind::Simple: push(p); break;
      case Kind::Unary:
        if (t_.depth > 0) unary(op, p);
        break;
      case Kind::Binary:
        if (t_.depth >= 2) {
          // The right operand was pushed last, so it comes off first.
          int16_t b = t_.stack[--t_.depth];
          int16_t a = t_.stack[--t_.depth];
          t_.stack[t_.depth++] = binary(op, p, a, b);
        } else {
          // With fewer than two known operands the stack no longer mirrors the machine's, so what
          // is left of it is dropped.
          t_.depth = 0;
        }
        break;
      case Kind::Neutral: break;
      case Kind::Other:
        t_.depth = 0;
        // This looks at history, not at the stack just emptied, which is how an LDI, not stacked
        // at all, can still start an increment.
        if ((op == SAVL || op == SAVG || op == SAVI) && t_.history[0] != 0) increment(t_.history[0], p);
        break;
    }
    t_.history[0] = t_.history[1];
    t_.history[1] = t_.history[2];
    t_.history[2] = p;
  }
}

// Folds the operator into a constant on top of the stack. The NUM takes the result and stays there
// as a constant, so NUM 5, NEG, NEG folds twice, to 65531 and back to 5. Another operand becomes
// kComputed, because its load alone no longer gives the value.
void Folder::unary(int op, int p) {
  int16_t& top = t_.stack[t_.depth - 1];
  if (!is_num(top)) {
    top = kComputed;
    return;
  }
  uint16_t n = c_.first(top);
  uint16_t r;
  if (op == NEG)
    r = static_cast<uint16_t>(-n);
  else if (op == LNOT)
    r = n == 0 ? 0xFFFF : 0;
  else
    r = static_cast<uint16_t>(~n);
  c_.set_first(top, r);
  c_.glue(p);
}

int16_t Folder::binary(int op, int p, int16_t a, int16_t b) {
  if (is_num(a) && is_num(b)) {
    uint16_t r;
    // The operators of Kind::Binary are ones that evaluate() knows, so false here means a zero
    // divisor.
    if (!evaluate(static_cast<Op>(op), c_.first(a), c_.first(b), r)) fail("constant divide by zero");
    // The result lives in a's NUM and can be folded again: NUM 2, NUM 3, ADD, NUM 4, MUL gives 5,
    // then 20.
    c_.set_first(a, r);
    c_.glue(b);
    c_.glue(p);
    return a;
  }
  int16_t result;
  return simplify(op, p, a, b, result) ? result : kComputed;
}

// Applies the first rule in table order that fits the operator, the constant's side and its value;
// a rule tied to neither side tries a before b. Two constants do not get here, as binary() has
// folded them already. Sets result when it returns true.
bool Folder::simplify(int op, int p, int16_t a, int16_t b, int16_t& result) {
  for (int i = 0; i < kRuleCount; ++i) {
    const Rule& r = kRules[i];
    if (r.op != op) continue;
    // k: the constant's entry; x: the other operand's.
    int16_t k, x;
    if ((r.side != Side::B) && is_num(a, r.value)) {
      k = a;
      x = b;
    } else if (r.side != Side::A && is_num(b, r.value)) {
      k = b;
      x = a;
    } else {
      continue;
    }
    if (r.x_simple && x == kComputed) continue;
    switch (r.rewrite) {
      case Rewrite::Constant:
        // a's instruction becomes the constant whichever side matched, so both a and b must be
        // positions here, not kComputed.
        c_.set_op(a, NUM);
        c_.set_first(a, static_cast<uint16_t>(r.constant));
        c_.glue(b);
        c_.glue(p);
        result = a;
        return true;
      case Rewrite::Keep:
        c_.glue(k);
        c_.glue(p);
        result = x;
        return true;
      case Rewrite::Unary:
        c_.glue(k);
        // The operator's byte now holds a unary operator on x, so the result counts as computed
        // even for a simple x.
        c_.set_op(p, r.unary);
        result = kComputed;
        return true;
      case Rewrite::DivideByZero: fail("constant divide by zero");
    }
  }
  return false;
}

// [L n, NUM v, ADD or SUB, S n] with a load L and its store S becomes the
// increment of the same variable by v or −v.
void Folder::increment(int l, int s) {
  Op inc;
  int load = c_.op(l), store = c_.op(s);
  if (load == LDL && store == SAVL)
    inc = INCL;
  else if (load == LDG && store == SAVG)
    inc = INCG;
  else if (load == LDI && store == SAVI)
    inc = INCI;
  else
    return;
  if (c_.first(l) != c_.first(s)) return;
  int num = c_.next(l);
  if (!c_.is(num, NUM)) return;
  int add = c_.next(num);
  if (!c_.is(add, ADD) && !c_.is(add, SUB)) return;
  // Anything in between, even a GLUE, rules the rewrite out.
  if (c_.next(add) != s) return;
  uint16_t v = c_.first(num);
  // Subtracting 1 becomes adding 65535, which is −1 in 16 bits.
  if (c_.is(add, SUB)) v = static_cast<uint16_t>(-v);
  c_.set_op(l, inc);
  c_.set_second(l, v);  // over the opcode and the low operand byte of the NUM
  // Load and NUM took six bytes and the increment takes five; the NUM's high operand byte is left
  // over and must become GLUE, or it would be read as an opcode.
  c_.glue(num + 2, 1);
  c_.glue(add);
  c_.glue(s);
}

}  // namespace

bool evaluate(Op op, uint16_t a, uint16_t b, uint16_t& r) {
  auto sa = static_cast<int16_t>(a), sb = static_cast<int16_t>(b);
  auto truth = [](bool t) -> uint16_t { return t ? 0xFFFF : 0; };
  // Shifts look at the low byte of the count: 256 shifts by 0, while 16 to 255 give 0.
  unsigned count = b & 0xFF;
  switch (op) {
    // The low 16 bits of a product are the same signed or unsigned; uint32_t keeps 65535 * 65535
    // from overflowing int.
    case MUL:
    case UMUL: r = static_cast<uint16_t>(uint32_t{a} * b); break;
    case DIV:
      if (b == 0) return false;
      // −32768 / −1 does not fit; it gives −32768 as in the machine.
      r = sb == -1 ? static_cast<uint16_t>(-a) : static_cast<uint16_t>(sa / sb);
      break;
    case UDIV:
      if (b == 0) return false;
      r = a / b;
      break;
    case MOD:
      if (b == 0) return false;
      // Unsigned, although DIV is signed: −1 MOD 10 is 65535 % 10 = 5.
      r = a % b;
      break;
    case ADD: r = static_cast<uint16_t>(a + b); break;
    case SUB: r = static_cast<uint16_t>(a - b); break;
    case BAND: r = a & b; break;
    case BOR: r = a | b; break;
    case BXOR: r = a ^ b; break;
    case BSHL: r = count > 15 ? 0 : static_cast<uint16_t>(a << count); break;
    case BSHR: r = count > 15 ? 0 : static_cast<uint16_t>(a >> count); break;
    case EQU: r = truth(a == b); break;
    case NEQU: r = truth(a != b); break;
    case LESS: r = truth(sa < sb); break;
    case GRTR: r = truth(sa > sb); break;
    case LTEQ: r = truth(sa <= sb); break;
    case GTEQ: r = truth(sa >= sb); break;
    case ULESS: r = truth(a < b); break;
    case UGRTR: r = truth(a > b); break;
    case ULTEQ: r = truth(a <= b); break;
    case UGTEQ: r = truth(a >= b); break;
    default: return false;
  }
  return true;
}

void fold(Chunk& c, FoldTables& t) { Folder(c, t).run(); }

}  // namespace vek::optimizer
