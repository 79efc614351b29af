/*
 * Rebuilds runs of consecutive expression instructions as trees, reshapes them and writes them
 * back over the same bytes. add() builds the trees from the postfix code with a stack of roots;
 * when an instruction of another kind ends the run, finish() applies the element update and the
 * operand exchange, then emits. Nodes hold copies of opcodes and operands, so emitting may
 * overwrite the source. The new code is no longer than the old, and leftover bytes become GLUE.
 */
#include "optimizer/runs.h"

#include <utility>

namespace vek::optimizer {

using namespace vcode;

namespace {

using Node = RunTables::Node;
constexpr int16_t kNone = RunTables::kNone;

// The operators of a run: rank (1 binds tightest) and the opcode that
// computes the same value with the operands exchanged.
constexpr int kNoSwap = -1;

struct Operator {
  uint8_t rank;
  Op op;
  int swapped;  // an Op, or kNoSwap when the operands may not be exchanged
};

constexpr Operator kOperators[] = {
    {1, NORM, kNoSwap}, {1, NORMB, NORMB}, {1, DEREF, kNoSwap}, {1, DREFB, kNoSwap}, {2, MUL, MUL},
    {2, UMUL, UMUL},    {2, DIV, kNoSwap}, {2, UDIV, kNoSwap},  {2, MOD, kNoSwap},   {3, ADD, ADD},
    {3, SUB, kNoSwap},  {4, BAND, BAND},   {4, BOR, BOR},       {4, BXOR, BXOR},     {4, BSHL, kNoSwap},
    {4, BSHR, kNoSwap}, {5, EQU, EQU},     {5, NEQU, NEQU},     {6, LESS, GRTR},     {6, GRTR, LESS},
    {6, LTEQ, GTEQ},    {6, GTEQ, LTEQ},   {6, ULESS, UGRTR},   {6, UGRTR, ULESS},   {6, ULTEQ, UGTEQ},
    {6, UGTEQ, ULTEQ},
};

// The row of an instruction number, or nullptr when it has no rank.
const Operator* find_operator(int op) {
  for (const Operator& o : kOperators)
    if (o.op == op) return &o;
  return nullptr;
}

enum class Kind { None, Load, Unary, Binary };

// DUP and SWAP are grouped with the unary operators just to keep the tree building going; finish()
// refuses such a run. The default case relies on MUL to UGTEQ being consecutive in Op.
Kind kind(int op) {
  switch (op) {
    case LDG:
    case LDGV:
    case LDL:
    case LDLV:
    case LDI:
    case LDIV:
    case LDLAB:
    case NUM:
    case SELF: return Kind::Load;
    case NEG:
    case LNOT:
    case BNOT:
    case DUP:
    case SWAP: return Kind::Unary;
    case DEREF:
    case DREFB:
    case NORM:
    case NORMB: return Kind::Binary;
    default: return op >= MUL && op <= UGTEQ ? Kind::Binary : Kind::None;
  }
}

int number_of(const Node& n) { return vcode::number(n.code); }

// Loads and unary operators have no row and get 0, which order() takes as a reason not to
// exchange.
int rank(const Node& n) {
  const Operator* o = find_operator(number_of(n));
  return o ? o->rank : 0;
}

class Runs {
 public:
  Runs(Chunk& c, RunTables& t) : c_(c), t_(t) {}
  bool run();

 private:
  // GivenUp lasts until an instruction outside expressions, so the rest of the run is skipped and
  // its bytes stay unchanged.
  enum class State { Outside, Building, GivenUp };
  void add(int p, int op);
  bool finish(int end);
  bool update_element();
  void order(int16_t n);
  int emit(int16_t n, int q);
  bool equal(int16_t a, int16_t b) const;
  int bytes(int16_t n) const;

  Chunk& c_;
  RunTables& t_;
  State state_ = State::Outside;
  int start_ = 0;
  // DUP and SWAP stand for more than one word; such a run keeps its order.
  bool dup_or_swap_ = false;
};

bool Runs::run() {
  bool changed = false;
  for (int p = 0; p < c_.length; p = c_.next(p)) {
    int op = c_.op(p);
    if (kind(op) == Kind::None) {
      // The run ends just before p, so p is intact and the scan can go on from it.
      if (state_ == State::Building) changed |= finish(p);
      state_ = State::Outside;
      continue;
    }
    if (state_ == State::Outside) {
      state_ = State::Building;
      start_ = p;
      t_.node_count = t_.root_count = 0;
      dup_or_swap_ = false;
    }
    if (state_ == State::Building) add(p, op);
  }
  return changed;
}

void Runs::add(int p, int op) {
  if (t_.node_count == RunTables::kNodes - 1) {
    // Given up; the next expression instruction starts a new run.
    state_ = State::Outside;
    return;
  }
  int16_t n = static_cast<int16_t>(t_.node_count++);
  Node& node = t_.nodes[n];
  node.code = c_.bytes[p];
  node.operand = (node.code & kHasOperands) ? c_.first(p) : 0;
  node.left = node.right = kNone;
  switch (kind(op)) {
    case Kind::Load: t_.roots[t_.root_count++] = n; break;
    case Kind::Binary:
      // An operand was pushed before the run began, so no full tree can be built.
      if (t_.root_count < 2) {
        state_ = State::GivenUp;
        return;
      }
      // For LDL 1, LDL 2, ADD the right operand is node 1 and the left is node 0; node 2 replaces
      // both as a root.
      node.right = t_.roots[--t_.root_count];
      node.left = t_.roots[t_.root_count - 1];
      t_.roots[t_.root_count - 1] = n;
      break;
    case Kind::Unary:
      if (n == 0) {
        state_ = State::GivenUp;
        return;
      }
      if (op == DUP || op == SWAP) dup_or_swap_ = true;
      // The node added last is the root on top of the stack, so n − 1 is the operand.
      node.left = static_cast<int16_t>(n - 1);
      t_.roots[t_.root_count - 1] = n;
      break;
    case Kind::None: break;
  }
}

bool Runs::finish(int end) {
  if (dup_or_swap_) return false;
  if (!update_element()) return false;
  for (int i = 0; i < t_.root_count; ++i) order(t_.roots[i]);
  int q = start_;
  for (int i = 0; i < t_.root_count; ++i) q = emit(t_.roots[i], q);
  // Equal length leaves no GLUE, though operands may have been exchanged: true means that a
  // squeeze is needed, not merely that code changed.
  if (q == end) return false;
  c_.glue(q, end - q);
  return true;
}

// [v, i, NORM, v, i, DEREF, …] becomes [v, i, NORM, DUP, NUM 0, DEREF, …]
// (likewise NORMB and DREFB). False when that would make the run longer, so
// that it is left as it is.
bool Runs::update_element() {
  if (t_.root_count != 2) return true;
  const Node& r0 = t_.nodes[t_.roots[0]];
  const Node& r1 = t_.nodes[t_.roots[1]];
  if (r1.left == kNone) return true;
  const Node& d = t_.nodes[r1.left];
  bool word = number_of(r0) == NORM && number_of(d) == DEREF;
  bool byte = number_of(r0) == NORMB && number_of(d) == DREFB;
  if (!(word || byte) || !equal(r0.left, d.left) || !equal(r0.right, d.right)) return true;
  // DUP and NUM 0 take 1 + 3 bytes. Two loads with operands shrink from six to four; two one-byte
  // loads would grow, and emit() would write past the end of the run.
  if (bytes(d.left) + bytes(d.right) < 4) return false;
  // DUP needs the address on top of the stack when d begins. order() keeps d in front, since its
  // rank is 1 and no ranked right operand is lower.
  t_.nodes[d.left] = {kTable[DUP].code, 0, kNone, kNone};
  t_.nodes[d.right] = {kTable[NUM].code, 0, kNone, kNone};
  return true;
}

// Works bottom up and puts the tighter-binding operand first, provided both operands are ranked
// and the operator has an exchanged form. LDL 1, LDL 2, ADD, LDL 3, LDL 4, MUL, LESS has ranks 3
// and 2, so it becomes LDL 3, LDL 4, MUL, LDL 1, LDL 2, ADD, GRTR. The length does not change.
void Runs::order(int16_t n) {
  Node& node = t_.nodes[n];
  if (node.left != kNone) order(node.left);
  if (node.right == kNone) return;
  order(node.right);
  const Operator* o = find_operator(number_of(node));
  if (!o || o->swapped == kNoSwap) return;
  int left = rank(t_.nodes[node.left]), right = rank(t_.nodes[node.right]);
  if (left && right && right < left) {
    std::swap(node.left, node.right);
    node.code = kTable[o->swapped].code;
  }
}

// Writes operands before their operator, as postfix code needs, and returns the position after the
// last byte, where the next tree goes.
int Runs::emit(int16_t n, int q) {
  const Node& node = t_.nodes[n];
  if (node.left != kNone) q = emit(node.left, q);
  if (node.right != kNone) q = emit(node.right, q);
  c_.bytes[q++] = node.code;
  if (node.code & kHasOperands) {
    c_.put_word(q, node.operand);
    q += 2;
  }
  return q;
}

// Compares shape, opcodes and operands; add() stores 0 for a missing operand, so that field can be
// compared regardless.
bool Runs::equal(int16_t a, int16_t b) const {
  if (a == kNone || b == kNone) return a == b;
  const Node& x = t_.nodes[a];
  const Node& y = t_.nodes[b];
  return x.code == y.code && x.operand == y.operand && equal(x.left, y.left) && equal(x.right, y.right);
}

// Encoded length of the whole subtree, which must agree with what emit() writes: three bytes with
// an operand word, one without.
int Runs::bytes(int16_t n) const {
  if (n == kNone) return 0;
  const Node& node = t_.nodes[n];
  return ((node.code & kHasOperands) ? 3 : 1) + bytes(node.left) + bytes(node.right);
}

}  // namespace

bool rewrite_runs(Chunk& c, RunTables& t) { return Runs(c, t).run(); }

}  // namespace vek::optimizer
