#include "codegen/improved.h"

#include "codegen/directives.h"
#include "codegen/messages.h"
#include "codegen/templates.h"
#include "vcode/vcode.h"

namespace vek::codegen {

using namespace vcode;

namespace {

uint16_t local(uint16_t n) { return static_cast<uint16_t>(0u - 2u * n); }
uint16_t ivar(uint16_t n) { return static_cast<uint16_t>(2u * n); }
bool fits8(uint16_t v) {
  const int16_t s = static_cast<int16_t>(v);
  return s >= -128 && s <= 127;
}
uint8_t low(uint16_t v) { return static_cast<uint8_t>(v); }
bool power_of_two(uint16_t v) { return v && !(v & (v - 1)); }
int log2(uint16_t v) {
  int k = 0;
  while (v >>= 1) ++k;
  return k;
}

// a R b holds exactly when b mirror(R) a does.
uint8_t mirror(uint8_t r) {
  switch (r) {
    case LESS: return GRTR;
    case GRTR: return LESS;
    case LTEQ: return GTEQ;
    case GTEQ: return LTEQ;
    case ULESS: return UGRTR;
    case UGRTR: return ULESS;
    case ULTEQ: return UGTEQ;
    case UGTEQ: return ULTEQ;
    default: return r;
  }
}
// Between a zero-extended byte and a number from 0 to 255 the signed and
// the unsigned order agree, and a byte compare sees only the unsigned.
uint8_t unsigned_of(uint8_t r) {
  switch (r) {
    case LESS: return ULESS;
    case GRTR: return UGRTR;
    case LTEQ: return ULTEQ;
    case GTEQ: return UGTEQ;
    default: return r;
  }
}
// The short conditional jump taken when the relation holds.
uint8_t when(uint8_t r) { return relation(r)->with_brf; }

// The /r extensions of the group-1 instructions, for op r/m, immediate.
constexpr uint8_t kAddExt = 0, kOrExt = 1, kAndExt = 4, kSubExt = 5, kXorExt = 6, kCmpExt = 7;
uint8_t group1(int row) {
  switch (row) {
    case kSub: return kSubExt;
    case kBand: return kAndExt;
    case kBor: return kOrExt;
    case kBxor: return kXorExt;
    default: return kAddExt;
  }
}
Improver::Operand in_ax() {
  Improver::Operand o;
  o.loc = Improver::Loc::Ax;
  return o;
}

constexpr uint8_t kPushAx = 0x50, kPopAx = 0x58, kPopCx = 0x59, kPopDx = 0x5A, kPopSi = 0x5E;

}  // namespace

void Improver::begin(int pass, bool settling) {
  pass_ = pass;
  settling_ = settling;
  depth_ = 0;
  count_ = 0;
  jumps_.begin();
  for (Loop& l : loops_) l = Loop{};
  next_loop_ = 0;
  recording_ = -1;
  repeating_ = nullptr;
}

// --- loop heads ---

void Improver::head(uint16_t label) {
  if (count_ || depth_) {
    recording_ = -1;
    return;
  }
  if (recording_ >= 0 && loops_[recording_].step_count == 0 &&
      loops_[recording_].label_count < Loop::kLabels) {
    Loop& l = loops_[recording_];
    l.labels[l.label_count++] = label;
    return;
  }
  recording_ = next_loop_;
  next_loop_ = (next_loop_ + 1) % kLoops;
  loops_[recording_] = Loop{};
  loops_[recording_].labels[0] = label;
  loops_[recording_].label_count = 1;
}

// Only code without effects may be repeated: loads, operators, and the
// test's branch, which ends it.
void Improver::note(const Instruction& insn) {
  if (recording_ < 0 || insn.number == CLAB) return;
  Loop& l = loops_[recording_];
  const uint8_t n = insn.number;
  const bool pure =
      (n >= LDG && n <= NUM) || n == SELF || n == NEG || n == LNOT || n == BNOT || (binary_row(n) >= 0);
  const bool test = n == BRF || n == BRT || n == UNEXT || n == DNEXT;
  if ((!pure && !test) || l.step_count == Loop::kSteps) {
    l = Loop{};
    recording_ = -1;
    return;
  }
  l.steps[l.step_count++] = {n, insn.a};
  tested_ = test;
}

// After an instruction: a test just translated completes its loop head.
void Improver::noted() {
  if (recording_ < 0 || !tested_) return;
  Loop& l = loops_[recording_];
  // The body must start from an empty Vcode stack, as the jump back has.
  l.complete = !count_ && !depth_;
  l.body = static_cast<uint16_t>(text_.position());
  recording_ = -1;
  tested_ = false;
}

Improver::Loop* Improver::loop_at(uint16_t label) {
  for (Loop& l : loops_)
    if (l.complete)
      for (int i = 0; i < l.label_count; ++i)
        if (l.labels[i] == label) return &l;
  return nullptr;
}

void Improver::repeat(const Loop& loop) {
  repeating_ = &loop;
  repeated_ = 0;
  while (repeated_ < loop.step_count) {
    const Step& s = loop.steps[repeated_++];
    step_.number = s.number;
    step_.a = s.a;
    translate(step_);
  }
  repeating_ = nullptr;
  // Out of the loop when the test fails: the exit, unless it follows.
  const uint16_t exit = loop.steps[loop.step_count - 1].a;
  const Instruction* next = reader_.peek();
  if (!next || next->number != CLAB || next->a != exit) jump(0, exit);
}

// The instruction after the one being translated.
const Instruction* Improver::ahead() {
  if (!repeating_) return reader_.peek();
  if (repeated_ >= repeating_->step_count) return nullptr;
  step_.number = repeating_->steps[repeated_].number;
  step_.a = repeating_->steps[repeated_].a;
  return &step_;
}

// ... is taken with it.
void Improver::take_ahead() {
  if (repeating_) {
    ++repeated_;
    return;
  }
  if (recording_ >= 0) {
    const Instruction* next = reader_.peek();
    if (next) note(*next);
  }
  reader_.drop();
}

// --- code ---

void Improver::modrm(uint8_t reg, const Operand& o) {
  const Cell& c = o.at;
  const uint16_t disp = address(c);
  uint8_t rm;
  if (o.index == Index::Si || o.index == Index::Di) {
    const bool di = o.index == Index::Di;
    rm = c.base == Base::None ? (di ? 5 : 4) : c.base == Base::Bx ? (di ? 1 : 0) : (di ? 3 : 2);
  } else if (o.index != Index::None) {
    fail(Message::Internal);  // the index must be loaded first
  } else if (c.base == Base::None) {
    byte(static_cast<uint8_t>(reg << 3 | 6));
    word(disp);
    return;
  } else {
    rm = c.base == Base::Bp ? 6 : 7;
  }
  // A label's address may differ between the passes: its field is a word.
  if (!c.labeled && disp == 0 && rm != 6) {
    byte(static_cast<uint8_t>(reg << 3 | rm));
  } else if (!c.labeled && fits8(disp)) {
    byte(static_cast<uint8_t>(0x40 | reg << 3 | rm));
    byte(low(disp));
  } else {
    byte(static_cast<uint8_t>(0x80 | reg << 3 | rm));
    word(disp);
  }
}

void Improver::load_index(Operand& o, Reg r) {
  if (o.index == Index::Word) {
    Operand cell;
    cell.loc = Loc::Word;
    cell.at = o.ix;
    byte(0x8B);  // mov r, [cell]
    modrm(r, cell);
  } else if (o.index == Index::Ax) {
    bytes({0x89, static_cast<uint8_t>(0xC0 | r)});  // mov r, ax
  } else {
    return;
  }
  if (o.scale == 2) bytes({0xD1, static_cast<uint8_t>(0xE0 | r)});  // shl r, 1
  o.index = r == DI ? Index::Di : Index::Si;
  o.scale = 1;
}

void Improver::to_reg(Operand o, Reg r) {
  const bool bare = o.at.base == Base::None && !o.at.labeled && o.at.disp == 0;
  switch (o.loc) {
    case Loc::Ax:
      if (r != AX) bytes({0x89, static_cast<uint8_t>(0xC0 | r)});  // mov r, ax
      return;
    case Loc::Value:
      if (o.constant() && o.at.disp == 0)
        return bytes({0x31, static_cast<uint8_t>(0xC0 | r << 3 | r)});  // xor r, r
      if (o.index == Index::None && o.at.base == Base::None) {
        byte(static_cast<uint8_t>(0xB8 | r));  // mov r, immediate
        word(value(o));
        return;
      }
      if (o.index == Index::None && o.at.base == Base::Bx && !o.at.labeled && o.at.disp == 0) {
        bytes({0x89, static_cast<uint8_t>(0xD8 | r)});  // mov r, bx
        return;
      }
      load_index(o, SI);
      if (o.index == Index::Si && bare) {
        if (r != SI) bytes({0x89, static_cast<uint8_t>(0xF0 | r)});  // mov r, si
        return;
      }
      byte(0x8D);  // lea r, [address]
      modrm(r, o);
      return;
    case Loc::Word:
      load_index(o, SI);
      byte(0x8B);  // mov r, [address]
      modrm(r, o);
      return;
    case Loc::Byte:
      if (r == SI || r == DI) fail(Message::Internal);
      load_index(o, SI);
      bytes({0x31, static_cast<uint8_t>(0xC0 | r << 3 | r)});  // xor r, r
      byte(0x8A);                                              // mov rl, [address]
      modrm(r, o);
      return;
  }
}

void Improver::push_operand(Operand o) {
  if (o.loc == Loc::Ax) {
    byte(kPushAx);
  } else if (o.loc == Loc::Word) {
    load_index(o, SI);
    byte(0xFF);  // push word [address]
    modrm(6, o);
  } else {
    to_reg(o, DX);
    byte(0x52);  // push dx
  }
}

void Improver::immediate_op(uint8_t ext, const Operand& rm, uint16_t v) {
  // Only a number may choose the short form: it is the same in every pass.
  const bool short_form = fits8(v);
  byte(short_form ? 0x83 : 0x81);
  modrm(ext, rm);
  if (short_form)
    byte(low(v));
  else
    word(v);
}

void Improver::jump(uint8_t cc, uint16_t label) {
  const uint32_t at = text_.position();
  if (repeating_) {
    // The test repeated at the end of a loop: into the body while it holds.
    const uint16_t body = repeating_->body;
    return jump_to(static_cast<uint8_t>(cc ^ 1), body, jumps_.take_to(at, body));
  }
  const uint16_t target = labels_.find(label);
  jump_to(cc, target, jumps_.take(at, label, cc ? 5 : 3));
}

void Improver::jump_to(uint8_t cc, uint16_t target, bool short_form) {
  const uint32_t at = text_.position();
  if (short_form) {
    if (pass_ == 2 && !Jumps::reaches(at, target)) fail(Message::Internal);
    byte(cc ? cc : 0xEB);
    byte(low(static_cast<uint16_t>(target - (at + 2))));
  } else if (cc) {
    bytes({static_cast<uint8_t>(cc ^ 1), 3});  // over the near jump
    text_.branch(tp::kJump, target);
  } else {
    text_.branch(tp::kJump, target);
  }
}

// --- the Vcode stack ---

void Improver::add(const Operand& o) {
  if (count_ == kOperands) spill(0);
  ops_[count_++] = o;
}

void Improver::spill(int upto) {
  if (upto < 0) return;
  for (int i = 0; i <= upto; ++i) push_operand(ops_[i]);
  const int n = upto + 1;
  for (int i = n; i < count_; ++i) ops_[i - n] = ops_[i];
  count_ -= n;
  depth_ += n;
}

void Improver::settle_below(int keep) {
  int upto = -1;
  for (int i = 0; i < count_ - keep; ++i)
    if (ops_[i].reads_memory() || ops_[i].uses_ax()) upto = i;
  spill(upto);
}

void Improver::to_ax(int i) {
  const int at = count_ - 1 - i;
  if (ops_[at].loc == Loc::Ax) return;
  for (int j = count_ - 1; j >= 0; --j) {
    if (j == at || !ops_[j].uses_ax()) continue;
    if (j > at) fail(Message::Internal);
    spill(j);
    break;
  }
  Operand& o = top(i);
  to_reg(o, AX);
  o = in_ax();
}

// The top of the Vcode stack comes from the machine stack when it is there.
void Improver::lift() {
  // A CLEAN of more than was pushed leaves nothing to take, as the
  // default's POP finds.
  if (count_ == 0 && depth_ < 0) fail(Message::UnderflowInPop);
  if (count_ > 0 || depth_ == 0) return;
  byte(kPopAx);
  --depth_;
  add(in_ax());
}

void Improver::need(int n, Message underflow) {
  if (total() < n) fail(underflow);
  lift();
}

// The default's shape: the top in AX, the rest on the machine stack.
void Improver::canonical() {
  if (count_ == 0) return lift();
  spill(count_ - 2);
  to_ax(0);
}

// --- instructions ---

void Improver::load(uint8_t number, uint16_t w) {
  Operand o;
  switch (number) {
    case LDG: o.loc = Loc::Word, o.at = {Base::None, true, w, 0}; break;
    case LDL: o.loc = Loc::Word, o.at = {Base::Bp, false, 0, local(w)}; break;
    case LDI: o.loc = Loc::Word, o.at = {Base::Bx, false, 0, ivar(w)}; break;
    case LDLV: o.at = {Base::Bp, false, 0, local(w)}, o.frame = true; break;
    case LDIV: o.at = {Base::Bx, false, 0, ivar(w)}, o.frame = true; break;
    case LDGV:
    case LDLAB: o.at = {Base::None, true, w, 0}; break;
    case NUM: o.at.disp = w; break;
    case SELF: o.at.base = Base::Bx; break;
    default: fail(Message::UnknownInLoad);
  }
  add(o);
}

void Improver::unary(uint8_t number) {
  need(1, Message::AccumulatorInUnary);
  to_ax(0);
  text_.emit(number == NEG ? tp::kNeg : number == LNOT ? tp::kLnot : tp::kBnot);
}

void Improver::binary(uint8_t number) {
  if (total() <= 0) fail(Message::TooFewInBinary);
  if (total() == 1) fail(Message::UnderflowInBinary);
  lift();
  // As the default: the address of a local or an instance variable is no
  // second operand.
  if (top(0).frame) fail(top(0).at.base == Base::Bp ? Message::LocalInBinary : Message::IvarInBinary);
  int row = binary_row(number);
  if (row == kCompare) return relate(number);
  const bool element = row == kDeref || row == kDrefb || row == kNorm || number == NORMB;
  if (element && count_ >= 2 && fold_address(number)) return;
  // An element that no operand can name: its address is computed in AX.
  const Loc loc = row == kDeref ? Loc::Word : row == kDrefb ? Loc::Byte : Loc::Ax;
  if (row == kDeref) row = kNorm;
  if (row == kDrefb) row = kAdd;
  if (!element && count_ >= 2 && update(row)) return;
  if (count_ >= 2) {
    if (top(0).uses_ax()) {
      to_ax(0);
      reversed(row, top(1));
    } else {
      to_ax(1);
      arithmetic(row, top(0));
    }
    drop(2);
  } else if (top(0).uses_ax()) {
    // The first operand on the machine stack, the second in AX.
    to_ax(0);
    text_.emit(kBinary[row].mode[5]);
    --depth_;
    drop(1);
  } else {
    byte(kPopAx);
    --depth_;
    arithmetic(row, top(0));
    drop(1);
  }
  Operand r = in_ax();
  if (loc != Loc::Ax) {
    r.loc = loc;
    r.index = Index::Ax;
  }
  add(r);
}

// a + scale·b as one operand: a vector's address with a constant or a
// word as its index, or a pointer with a constant offset.
bool Improver::fold_address(uint8_t number) {
  const uint16_t scale = number == NORM || number == DEREF ? 2 : 1;
  const Operand a = top(1), b = top(0);
  Operand r;
  if (a.loc == Loc::Value && a.index == Index::None) {
    r = a;
    if (b.constant()) {
      r.at.disp = static_cast<uint16_t>(r.at.disp + scale * b.at.disp);
    } else if (scale == 1 && b.immediate() && !a.at.labeled) {
      r.at.labeled = true;
      r.at.label = b.at.label;
      r.at.disp = static_cast<uint16_t>(r.at.disp + b.at.disp);
    } else if (b.word_cell() || b.loc == Loc::Ax) {
      r.index = b.loc == Loc::Ax ? Index::Ax : Index::Word;
      r.ix = b.at;
      r.scale = static_cast<uint8_t>(scale);
    } else {
      return false;
    }
  } else if (b.constant() && (a.word_cell() || a.loc == Loc::Ax)) {
    r.at.disp = static_cast<uint16_t>(scale * b.at.disp);
    r.index = a.loc == Loc::Ax ? Index::Ax : Index::Word;
    r.ix = a.at;
  } else {
    return false;
  }
  r.loc = number == DEREF ? Loc::Word : number == DREFB ? Loc::Byte : Loc::Value;
  r.frame = false;
  drop(2);
  add(r);
  return true;
}

// AX op= b, for b an operand that leaves AX alone.
void Improver::arithmetic(int row, Operand& b) {
  const uint16_t v = b.immediate() ? value(b) : 0;
  const bool number = b.constant();
  switch (row) {
    case kAdd:
    case kSub:
    case kBand:
    case kBor:
    case kBxor: {
      const uint8_t ext = group1(row);
      if (b.immediate()) {
        if (number && (row == kAdd || row == kSub) && (v == 1 || v == 0xFFFF)) {
          byte((row == kAdd) == (v == 1) ? 0x40 : 0x48);  // inc ax, dec ax
        } else if (number && fits8(v)) {
          bytes({0x83, static_cast<uint8_t>(0xC0 | ext << 3), low(v)});
        } else {
          byte(static_cast<uint8_t>(ext << 3 | 5));  // op ax, immediate
          word(v);
        }
      } else if (b.loc == Loc::Word) {
        load_index(b, SI);
        byte(static_cast<uint8_t>(ext << 3 | 3));  // op ax, [address]
        modrm(AX, b);
      } else {
        to_reg(b, DX);
        bytes({static_cast<uint8_t>(ext << 3 | 1), 0xD0});  // op ax, dx
      }
      return;
    }
    case kNorm:
      if (number) {
        Operand twice = b;
        twice.at.disp = static_cast<uint16_t>(2 * v);
        return arithmetic(kAdd, twice);
      }
      to_reg(b, DX);
      bytes({0xD1, 0xE2, 0x01, 0xD0});  // shl dx, 1; add ax, dx
      return;
    case kMul:
    case kUmul: {
      const uint8_t ext = row == kMul ? 5 : 4;  // imul, mul
      if (number && v == 1) return;
      if (number && v == 2) return bytes({0xD1, 0xE0});  // shl ax, 1
      if (b.loc == Loc::Word) {
        load_index(b, SI);
        byte(0xF7);
        modrm(ext, b);
        return;
      }
      to_reg(b, CX);
      bytes({0xF7, static_cast<uint8_t>(0xC1 | ext << 3)});
      return;
    }
    case kDiv:
      if (number && v == 1) return;
      if (b.loc == Loc::Word) {
        load_index(b, SI);
        bytes({0x99, 0xF7});  // cwd; idiv word [address]
        modrm(7, b);
        return;
      }
      to_reg(b, CX);
      bytes({0x99, 0xF7, 0xF9});
      return;
    case kUdiv:
    case kMod:
      if (number && power_of_two(v)) {
        if (row == kMod) {
          Operand mask = b;
          mask.at.disp = static_cast<uint16_t>(v - 1);
          return v == 1 ? bytes({0x31, 0xC0}) : arithmetic(kBand, mask);
        }
        if (v == 1) return;
        if (v == 2) return bytes({0xD1, 0xE8});                           // shr ax, 1
        return bytes({0xB1, static_cast<uint8_t>(log2(v)), 0xD3, 0xE8});  // mov cl, k; shr ax, cl
      }
      if (b.loc == Loc::Word) {
        load_index(b, SI);
        bytes({0x31, 0xD2, 0xF7});  // xor dx, dx; div word [address]
        modrm(6, b);
      } else {
        to_reg(b, CX);
        bytes({0x31, 0xD2, 0xF7, 0xF1});
      }
      if (row == kMod) bytes({0x89, 0xD0});  // mov ax, dx
      return;
    case kBshl:
    case kBshr: {
      const uint8_t op = row == kBshl ? 0xE0 : 0xE8;
      if (number) {
        // The count is the low byte, as CL has it.
        if (low(v) == 0) return;
        if (low(v) == 1) return bytes({0xD1, op});
        return bytes({0xB1, low(v), 0xD3, op});
      }
      to_reg(b, CX);
      bytes({0xD3, op});
      return;
    }
    default: fail(Message::BadModeInBinary);
  }
}

// AX := a op AX, for a an operand that leaves AX alone.
void Improver::reversed(int row, Operand& a) {
  switch (row) {
    case kAdd:
    case kBand:
    case kBor:
    case kBxor:
    case kMul:
    case kUmul: return arithmetic(row, a);
    case kSub:
      bytes({0xF7, 0xD8});  // neg ax: a - b is -b + a
      return arithmetic(kAdd, a);
    case kNorm:
      bytes({0xD1, 0xE0});  // shl ax, 1
      return arithmetic(kAdd, a);
    default: {
      bytes({0x89, 0xC1});  // mov cx, ax
      to_reg(a, AX);
      switch (row) {
        case kDiv: return bytes({0x99, 0xF7, 0xF9});
        case kUdiv: return bytes({0x31, 0xD2, 0xF7, 0xF1});
        case kMod: return bytes({0x31, 0xD2, 0xF7, 0xF1, 0x89, 0xD0});
        case kBshl: return bytes({0xD3, 0xE0});
        default: return bytes({0xD3, 0xE8});
      }
    }
  }
}

// `x := x op b` (the operator followed by the store to its first
// operand's word) becomes op [x], b.
bool Improver::update(int row) {
  if (row != kAdd && row != kSub && row != kBand && row != kBor && row != kBxor) return false;
  if (!top(1).word_cell()) return false;
  const Instruction* next = ahead();
  if (!next) return false;
  Cell to;
  switch (next->number) {
    case SAVG: to = {Base::None, true, next->a, 0}; break;
    case SAVL: to = {Base::Bp, false, 0, local(next->a)}; break;
    case SAVI: to = {Base::Bx, false, 0, ivar(next->a)}; break;
    default: return false;
  }
  if (!(to == top(1).at)) return false;
  take_ahead();
  settle_below(2);
  const Operand cell = top(1);
  const uint8_t ext = group1(row);
  if (top(0).immediate()) {
    const uint16_t v = value(top(0));
    if (top(0).constant() && (row == kAdd || row == kSub) && (v == 1 || v == 0xFFFF)) {
      byte(0xFF);  // inc or dec word [x]
      modrm((row == kAdd) == (v == 1) ? 0 : 1, cell);
    } else if (top(0).constant()) {
      immediate_op(ext, cell, v);
    } else {
      byte(0x81);
      modrm(ext, cell);
      word(v);
    }
  } else {
    to_ax(0);
    byte(static_cast<uint8_t>(ext << 3 | 1));  // op [x], ax
    modrm(AX, cell);
  }
  drop(2);
  return true;
}

// Sets the flags for a relation between the two top operands and consumes
// them; the result is the relation that the flags answer (mirrored when the
// operands changed sides, unsigned for a byte).
uint8_t Improver::compare(uint8_t r) {
  // cmp ax, o, for an operand that leaves AX alone.
  auto against = [this](Operand o) {
    if (o.immediate()) {
      const uint16_t v = value(o);
      if (o.constant() && v == 0) return bytes({0x09, 0xC0});  // or ax, ax
      if (o.constant() && fits8(v)) return bytes({0x83, 0xF8, low(v)});
      byte(0x3D);
      return word(v);
    }
    if (o.loc == Loc::Word) {
      load_index(o, SI);
      byte(0x3B);
      return modrm(AX, o);
    }
    to_reg(o, DX);
    bytes({0x39, 0xD0});  // cmp ax, dx
  };
  // cmp [m], v
  auto memory = [this](Operand m, uint16_t v, uint8_t rel) -> int {
    if (m.loc == Loc::Word) {
      load_index(m, SI);
      immediate_op(kCmpExt, m, v);
      return rel;
    }
    if (v > 255) return -1;
    load_index(m, SI);
    byte(0x80);
    modrm(kCmpExt, m);
    byte(low(v));
    return unsigned_of(rel);
  };
  if (count_ == 1) {  // the first operand on the machine stack
    if (top(0).uses_ax()) {
      to_ax(0);
      bytes({kPopDx, 0x39, 0xC2});  // cmp dx, ax
    } else {
      byte(kPopAx);
      against(top(0));
    }
    --depth_;
    drop(1);
    return r;
  }
  Operand& a = top(1);
  Operand& b = top(0);
  if (b.uses_ax()) {
    to_ax(0);
    against(top(1));
    drop(2);
    return mirror(r);
  }
  const bool in_memory_a = a.loc == Loc::Word || a.loc == Loc::Byte;
  const bool in_memory_b = b.loc == Loc::Word || b.loc == Loc::Byte;
  int done = -1;
  if (b.constant() && in_memory_a) done = memory(a, value(b), r);
  if (done < 0 && a.constant() && in_memory_b) done = memory(b, value(a), mirror(r));
  if (done >= 0) {
    drop(2);
    return static_cast<uint8_t>(done);
  }
  to_ax(1);
  against(top(0));
  drop(2);
  return r;
}

// A relation: fused with the BRF or BRT that follows, or its truth value.
void Improver::relate(uint8_t number) {
  if (!relation(number)) fail(Message::UnknownRelation);
  const Instruction* next = ahead();
  if (next && (next->number == BRF || next->number == BRT)) {
    const uint16_t label = next->a;
    const bool brt = next->number == BRT;
    take_ahead();
    spill(count_ - 3);  // below the operands: the default's shape
    const uint8_t r = compare(number);
    lift();  // pop ax leaves the flags alone
    return jump(brt ? when(r) : static_cast<uint8_t>(when(r) ^ 1), label);
  }
  // The truth value goes into AX.
  for (int j = count_ - 3; j >= 0; --j)
    if (ops_[j].uses_ax()) {
      spill(j);
      break;
    }
  const uint8_t r = compare(number);
  text_.jump_if(relation(r)->with_brt, 5);
  text_.emit(tp::kTrue);
  text_.emit(tp::kShortJump, 0, 0, 2);
  text_.emit(tp::kFalse);
  add(in_ax());
}

void Improver::store(const Instruction& insn) {
  need(2, Message::TooFewInStore);
  const bool bytewise = insn.number == STORB;
  auto put = [&](const Operand& at, const Operand& v) {
    if (v.immediate()) {
      byte(bytewise ? 0xC6 : 0xC7);  // mov [at], immediate
      modrm(0, at);
      if (bytewise)
        byte(low(value(v)));
      else
        word(value(v));
    } else {
      byte(bytewise ? 0x88 : 0x89);  // mov [at], al / ax
      modrm(AX, at);
    }
  };
  if (count_ == 1) {  // the address on the machine stack
    if (!top(0).immediate()) to_ax(0);
    const Operand v = top(0);
    drop(1);
    byte(kPopSi);
    --depth_;
    Operand at;
    at.index = Index::Si;
    return put(at, v);
  }
  settle_below(2);
  Operand a = top(1);
  Operand v = top(0);
  drop(2);
  // The address as an operand: a word that holds it is the index.
  Operand at = a;
  if (a.loc == Loc::Word && a.index == Index::None) {
    at = Operand{};
    at.index = Index::Word;
    at.ix = a.at;
  } else if (a.loc == Loc::Ax) {
    at = Operand{};
    at.index = Index::Ax;
  } else if (a.loc == Loc::Word) {
    to_reg(a, DI);  // a pointer read through an index
    at = Operand{};
    at.index = Index::Di;
  } else if (a.loc != Loc::Value) {
    to_reg(a, DX);
    bytes({0x89, 0xD7});  // mov di, dx
    at = Operand{};
    at.index = Index::Di;
  }
  if (at.uses_ax()) load_index(at, DI);  // AX is for the value
  if (!v.immediate()) to_reg(v, AX);
  load_index(at, SI);
  put(at, v);
}

void Improver::save(const Instruction& insn) {
  need(1, Message::TooFewInStore);
  settle_below(1);
  const Operand v = top(0);
  drop(1);
  Operand m;
  m.loc = Loc::Word;
  switch (insn.number) {
    case SAVG: m.at = {Base::None, true, insn.a, 0}; break;
    case SAVL: m.at = {Base::Bp, false, 0, local(insn.a)}; break;
    default: m.at = {Base::Bx, false, 0, ivar(insn.a)}; break;
  }
  if (v.immediate()) {
    byte(0xC7);  // mov word [m], immediate
    modrm(0, m);
    word(value(v));
  } else {
    to_reg(v, AX);
    byte(0x89);  // mov [m], ax
    modrm(AX, m);
  }
}

void Improver::call(const Instruction& insn) {
  if (insn.number == CALR) {
    need(1, Message::NoRegInCalr);
    spill(count_ - 2);
    Operand p = top(0);
    drop(1);
    if (p.loc == Loc::Word) {
      load_index(p, SI);
      byte(0xFF);  // call word [address]
      modrm(2, p);
    } else {
      to_reg(p, AX);
      text_.emit(tp::kCalr);
    }
  } else {
    // The arguments and the receiving object go to the machine stack.
    spill_all();
    if (insn.number == CALL) {
      text_.branch(tp::kCall, labels_.find(insn.a));
    } else if (pass_ == 1) {
      text_.emit(tp::kImmediate);
      text_.emit(tp::kCall);
    } else {
      const Libraries::Procedure* proc = libraries_.mapped(insn.a);
      if (!proc) fail(Message::BadInterfaceMapping);
      text_.emit(tp::kImmediate, proc->selector);
      text_.branch(tp::kCall, proc->call);
    }
  }
  add(in_ax());  // the result
}

void Improver::branch(uint8_t number, uint16_t label) {
  if (number == JUMP) {
    canonical();
    if (const Loop* loop = count_ || depth_ || repeating_ ? nullptr : loop_at(label)) return repeat(*loop);
    const Return r = label < Labels::kCount && !repeating_ ? returns_[label] : kNoReturn;
    if (!depth_ && ((r == kEnd && count_ <= 1) || (r == kPopEnd && count_ == 1))) {
      // The return itself, two bytes like the shortest jump; the site is
      // still counted, so that the branches keep their numbers.
      jumps_.take(text_.position(), label, 3);
      text_.emit(tp::kEnd);
      count_ = 0;
      return;
    }
    jump(0, label);
    // One value fewer behind the jump (the default's pop ax there is never
    // executed and is left out).
    if (depth_ > 0) {
      --depth_;
      count_ = 0;
      add(in_ax());
    } else {
      count_ = 0;
    }
    return;
  }
  need(1, Message::TooFewInBranch);
  spill(count_ - 2);
  Operand t = top(0);
  if (number == BRF || number == BRT) {
    if (t.loc == Loc::Word || t.loc == Loc::Byte) {
      load_index(t, SI);
      byte(t.loc == Loc::Word ? 0x83 : 0x80);  // cmp [address], 0
      modrm(kCmpExt, t);
      byte(0);
    } else {
      to_ax(0);
      text_.emit(tp::kTest);
    }
    drop(1);
    lift();
  } else {
    to_ax(0);
    text_.emit(tp::kTest);
  }
  jump(number == BRT || number == NBRT ? kJne : kJe, label);
}

void Improver::next(uint8_t number, uint16_t label) {
  if (total() < 2) fail(Message::TooFewInNext);
  lift();
  spill(count_ - 3);
  const uint8_t r = compare(number == UNEXT ? GTEQ : LTEQ);
  lift();
  jump(when(r), label);
}

void Improver::increment(Cell c, uint16_t d) {
  settle_below(0);
  Operand m;
  m.loc = Loc::Word;
  m.at = c;
  if (d == 1 || d == 0xFFFF) {
    byte(0xFF);  // inc or dec word [m]
    modrm(d == 1 ? 0 : 1, m);
  } else {
    immediate_op(kAddExt, m, d);
  }
}

void Improver::watch_return(const Instruction& insn) {
  if (pass_ != 1 || settling_) return;
  const uint8_t n = insn.number;
  if (n == CLAB && insn.a < Labels::kCount) {
    if (watched_count_ < 4) watched_[watched_count_++] = insn.a;
    return;
  }
  if (n == POP && watched_pop_ < 0 && watched_count_) {
    watched_pop_ = watched_count_;  // the labels before it return a value
    return;
  }
  if (n == END)
    for (int i = 0; i < watched_count_; ++i) returns_[watched_[i]] = i < watched_pop_ ? kPopEnd : kEnd;
  if (n != HINT) {
    watched_count_ = 0;
    watched_pop_ = -1;
  }
}

void Improver::generate(const Instruction& insn) {
  watch_return(insn);
  note(insn);
  translate(insn);
  noted();
}

void Improver::translate(const Instruction& insn) {
  const uint8_t n = insn.number;
  switch (n) {
    case LDG:
    case LDGV:
    case LDL:
    case LDLV:
    case LDI:
    case LDIV:
    case LDLAB:
    case NUM:
    case SELF: return load(n, insn.a);
    case NEG:
    case LNOT:
    case BNOT: return unary(n);
    case SAVG:
    case SAVL:
    case SAVI: return save(insn);
    case STORE:
    case STORB: return store(insn);
    case CALL:
    case CALR:
    case ICALL: return call(insn);
    case BRF:
    case BRT:
    case NBRF:
    case NBRT:
    case JUMP: return branch(n, insn.a);
    case UNEXT:
    case DNEXT: return next(n, insn.a);
    case POP:
      need(1, Message::UnderflowInPop);
      to_ax(0);  // RR
      return drop(1);
    case CLEAN: {
      depth_ -= insn.a;
      const uint16_t bytes_of = static_cast<uint16_t>(2u * insn.a);
      if (insn.a == 1) return byte(kPopCx);
      if (insn.a == 0) return;
      if (fits8(bytes_of)) return bytes({0x83, 0xC4, low(bytes_of)});  // add sp, n
      return text_.emit(tp::kClean, bytes_of);
    }
    case STACK: {
      const uint16_t bytes_of = static_cast<uint16_t>(2u * insn.a);
      if (fits8(bytes_of)) return bytes({0x83, 0xEC, low(bytes_of)});  // sub sp, n
      return text_.emit(tp::kStack, bytes_of);
    }
    case INCG: return increment({Base::None, true, insn.a, 0}, insn.b);
    case INCI: return increment({Base::Bx, false, 0, ivar(insn.a)}, insn.b);
    case INCL: return increment({Base::Bp, false, 0, local(insn.a)}, insn.b);
    case HDR:
    case MHDR:
      text_.emit(n == HDR ? tp::kHdr : tp::kMhdr);
      count_ = 0;
      return;
    case END:
    case ENDM:
      text_.emit(n == END ? tp::kEnd : tp::kEndm);
      if (total() >= 2) fail(Message::UnbalancedStack);
      count_ = depth_ = 0;
      return;
    case CLAB:
      canonical();
      head(insn.a);
      if (pass_ == 1 && !settling_)
        labels_.define(insn.a, Kind::Code, static_cast<uint16_t>(text_.position()));
      if (settling_ && insn.a < Labels::kCount) labels_.move(insn.a, static_cast<uint16_t>(text_.position()));
      // As the default: the BSS cleared before the first module body.
      if (insn.a == 0) text_.emit(tp::kClearBss, data_.size(), data_.bss_size());
      return;
    case HALT: {
      // mov ax, 4Cxxh; int 21h: the exit code is the low byte.
      byte(0xB8);
      word(static_cast<uint16_t>(0x4C00 | low(insn.a)));
      return bytes({0xCD, 0x21});
    }
    case DUP:
      need(1, Message::AccumulatorInPush);
      top(0).frame = false;  // the default has it in AX by now
      if (top(0).uses_ax()) {
        spill(count_ - 2);
        to_ax(0);
        byte(kPushAx);
        ++depth_;
      } else {
        const Operand copy = top(0);  // add may move the operands
        add(copy);
      }
      return;
    case SWAP:
      if (count_ >= 2) {
        top(0).frame = false;
        const Operand t = top(0);
        top(0) = top(1);
        top(1) = t;
        return;
      }
      canonical();
      if (depth_ < 1) fail(Message::TooFewInSwap);
      return text_.emit(tp::kSwap);
    default:
      if (directive(insn, pass_, data_, libraries_)) return;
      if (binary_row(n) >= 0) return binary(n);
      fail(Message::UnknownInGenerate);
  }
}

}  // namespace vek::codegen
