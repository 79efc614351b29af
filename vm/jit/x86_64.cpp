// The x86-64 code of the JIT, emitted with Xbyak. Register use:
//   rbx  the data space          r12  the Context
//   r13  SP (a byte address)     r14  FP
//   r15  SELF                    rbp  RR
//   esi, edi, r8d to r11d        copies of the top words of the stack
//   eax, ecx, edx                scratch
// The Vcode registers hold 16-bit values in 64-bit registers whose upper
// bits are 0; every change of SP and FP is a 16-bit operation, so that they
// wrap as the machine's do. A copy of a stack word may carry garbage above
// bit 15: it is stored, compared and tested as 16 bits, and masked where it
// becomes an address.
//
// The stack stays in the data space, so the program and the extensions see
// the memory the interpreter would leave. Loose code stores every push
// (unless the very next operator overwrites the word). Framed code (a
// procedure body whose stack heights translate() knows) stores a word when
// its copy is dropped or evicted, before anything that may read memory or
// go elsewhere, and when it is popped while plan_stores() says a later
// instruction may read it; a word popped and written again before any read
// is never stored. The copies are dropped where control meets from
// elsewhere and after every store that could reach them. A copy may also
// be an alias, the register of a home or RR itself, until that changes.
//
// Framed code leaves r13 behind and reaches its stack words and locals at
// fixed offsets from FP; r13 is set from FP where something reads it
// (calls, returns, exits, loose code). Loose code keeps r13 as SP, a few
// pushes behind.
//
// CALL is a native call and END/ENDM a native return, so that the host's
// return prediction works; the code after each call checks that the
// return address taken from the Vcode stack is the one the call pushed and
// otherwise dispatches on it. A dispatch reaches the code of an entry (a
// label or a return point) or hands the run over to the interpreter.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <exception>
#include <functional>
#include <memory>
#include <new>
#include <vector>
#include <xbyak/xbyak.h>

#include "vcode/vcode.h"
#include "vm/core_services.h"
#include "vm/extension.h"
#include "vm/interpreter.h"
#include "vm/jit/jit.h"
#include "vm/machine.h"
#include "vm/translate.h"

namespace vek::vm::jit {

namespace {

using namespace Xbyak::util;
using Xbyak::Label;
using Xbyak::Reg32;

enum Exit : uint32_t { kHalt, kFault, kHandOver, kThrown };

const char* const kMessages[] = {
    "divide by zero",      "stack overflow",     "call to external procedure",  "call to external interface",
    "undefined primitive", "bad interface call", "too many arguments in ICALL",
};
enum Message : uint16_t {
  kDivide,
  kOverflow,
  kExternal,
  kExternalInterface,
  kUndefinedPrimitive,
  kBadInterface,
  kTooManyArguments,  // with the interface's name (cur_a is its ID)
};

// What the code and the C++ side share; r12 points to it.
struct Context {
  Machine* m;
  uint8_t* data;
  void* const* entries;  // every address: the code of an entry there, or nullptr
  uint64_t base_rsp;     // the native stack when the code was entered
  uint64_t limit_rsp;    // below it, the native stack starts again from base_rsp
  uint64_t saved_rsp;
  uint64_t* budget;
  uint16_t ip, sp, fp, rr, self;
  uint16_t kept;  // the operand the interpreter would keep, where it is held
  uint16_t cur_a;
  uint8_t cur;
  uint16_t message;
  int32_t status;
  std::exception_ptr* thrown;
  // The arguments of an extension procedure: 0 but while a call builds them.
  alignas(16) Arg args[kMaxArgs];
};

// Framed code runs with FP in [kWindowLow, kWindowHigh], so that its
// frame is reached by direct offsets from FP without a wrap.
constexpr int32_t kWindowLow = 2048;
constexpr int32_t kWindowHigh = static_cast<int32_t>(kSpace);

// Native return addresses the code may stack before it starts again from
// the bottom: far more than the Vcode stack holds frames.
constexpr uint64_t kNativeRoom = 1 << 20;

void sync_in(Machine& m, const Context& c) { m.regs = {c.ip, c.sp, c.fp, c.rr, c.self}; }

// An extension procedure called from the code with the arguments it built
// on the native stack. The result is the procedure's, or bit 32 set when
// the run ended inside (the fuzz build's end of a run, an exception of an
// extension), which the code passes back to run().
uint64_t invoke(Context* c, Procedure proc, const Arg* args) {
  try {
    return static_cast<uint32_t>(proc(*c->m, args));
  } catch (...) {
    *c->thrown = std::current_exception();
    return uint64_t{1} << 32;
  }
}

constexpr int kCacheRegs[] = {Xbyak::Operand::ESI, Xbyak::Operand::EDI,  Xbyak::Operand::R8D,
                              Xbyak::Operand::R9D, Xbyak::Operand::R10D, Xbyak::Operand::R11D};

// A word of the stack as the code knows it: in a register or a constant.
struct Value {
  bool imm = false;
  int reg = 0;
  uint16_t v = 0;
  bool dirty = false;  // not stored yet
  bool alias = false;  // reg is a home or RR, not the copy's own: read it, never change it
  // A comparison that only the branch after it reads: nothing but the
  // flags, true under this condition (an Xbyak jcc number), or -1.
  int cond = -1;
};

// Words of a frame, for what may be read later: bit k − 1 for the word k
// below FP (at FP − 2k), k from 1 to 64; a word beyond counts as read.
using Words = uint64_t;
constexpr Words kEvery = ~Words{0};
constexpr Words frame_word(int32_t k) { return k >= 1 && k <= 64 ? Words{1} << (k - 1) : 0; }
// The frame word that FP − 2n is, n taken mod 32768 as the address wraps.
constexpr int32_t local_word(uint16_t n) { return n & 0x7FFF; }

// 16-bit and 8-bit immediates as Xbyak takes them: sign-extended.
uint64_t w16(uint32_t v) { return static_cast<uint64_t>(static_cast<int64_t>(static_cast<int16_t>(v))); }
uint64_t w8(uint32_t v) { return static_cast<uint64_t>(static_cast<int64_t>(static_cast<int8_t>(v))); }

#define CTX(field) ptr[r12 + static_cast<int>(offsetof(Context, field))]
#define CTXW(field) word[r12 + static_cast<int>(offsetof(Context, field))]

class Compiler : public Xbyak::CodeGenerator {
 public:
  Compiler(const Machine& m, const Translation& t, size_t size)
      : CodeGenerator(size, Xbyak::DontSetProtectRWE), m_(m), t_(t), labels_(t.code.size()) {}

  void compile();
  // The code's start, run as uint32_t enter(Context*, const void* code).
  const uint8_t* enter_stub() const { return getCode(); }
  const void* start() const { return start_; }
  const std::vector<const void*>& entry_points() const { return entry_points_; }

 private:
  struct Stub {
    Label label;
    enum Kind { Fault, HandOver, Reset } kind;
    uint16_t ip;   // the IP the report or the interpreter sees
    int32_t kept;  // HandOver: the kept operand to store, or kHeld
    bool framed;   // SP is FP − 2h (else r13 plus sp_delta)
    int h;
    int sp_delta;
    uint8_t cur;  // Fault
    uint16_t cur_a;
    uint16_t message;
    Label* to;       // Reset: where the call goes
    int refund = 0;  // HandOver inside a straight run: the instructions it has not run
  };

  void prologue();
  // Locals kept in a register for a whole procedure body as well as in
  // memory: the most used ones that nothing on the stack overlays.
  struct Home {
    int32_t off;  // from FP
    int reg;
  };
  void plan_homes();
  // Which words of the frame a later instruction may read before one
  // writes them (see Words): a popped copy that nothing reads is not
  // stored.
  void plan_stores();
  bool read_later(int32_t k) const {
    const Words bit = frame_word(k);
    return !bit || (need_after_[cur_] & bit);
  }
  // Whether frame word k (mod 32768, as FP − 2k wraps) lies among the
  // copies.
  bool copied(int32_t k) const {
    if (!framed_) return false;
    for (int j = 0; j < static_cast<int>(cache_.size()); ++j)
      if (((h_ - j - k) & 0x7FFF) == 0) return true;
    return false;
  }
  void switch_homes(int i);
  void load_homes(const std::vector<Home>& homes) {
    for (const Home& h : homes) movzx(Reg32(h.reg), word[rbx + r14 + h.off]);
  }
  // After a store that may have reached a home's word: memory wins.
  void reload_homes() {
    if (!homes_now_) return;
    for (const Home& h : *homes_now_) unalias(h.reg);
    load_homes(*homes_now_);
  }
  // After a store of a word or a byte at eax (a 16-bit address): only a
  // store that may have reached a home's word reloads them. The homes lie
  // at FP + off without a wrap, and a store at a reaches the word at P
  // only for a from P − 1 to P + 1.
  void reload_homes_at_eax() {
    if (!homes_now_) return;
    int32_t lo = INT32_MAX, hi = INT32_MIN;
    for (const Home& h : *homes_now_) lo = std::min(lo, h.off), hi = std::max(hi, h.off);
    Label apart;
    lea(ecx, ptr[rax + (1 - lo)]);
    sub(ecx, r14d);
    cmp(ecx, hi - lo + 3);
    jae(apart, T_NEAR);
    reload_homes();
    L(apart);
  }
  int home_of(uint16_t n) const {
    if (!homes_now_ || !framed_) return -1;
    // FP − 2n wraps: every n that is the home's local mod 32768 reaches it.
    for (const Home& h : *homes_now_)
      if (((n + h.off / 2) & 0x7FFF) == 0) return h.reg;
    return -1;
  }
  bool store_is_dead(int i) const;
  // Per NBRF or NBRT whose target is a BRF or BRT that decides the same
  // way on the word it keeps: where that branch then goes, or -1.
  std::vector<int> thread_;
  void plan_threads();
  // Per instruction: whether control arrives there other than from the
  // instruction before.
  std::vector<bool> joined_;
  // Code out of the way, written after the rest.
  struct Tail {
    Label label, back;
    std::function<void()> emit;
  };
  std::vector<std::unique_ptr<Tail>> tails_;
  void keep_branch(int i, const Value& v);
  bool increment(int i);
  int fused_end_ = 0;  // instructions up to here were compiled with one before
  void instruction(int i);
  void emit_stubs();

  // The stack copies.
  Reg32 take();  // a free copy register
  void release(const Value& v) {
    if (!v.imm && v.cond < 0 && !v.alias) busy_ &= ~(1u << v.reg);
  }
  void drop() {
    for (size_t k = 0; k < cache_.size(); ++k) {
      store_dirty(cache_[k], static_cast<int>(k));
      release(cache_[k]);
    }
    cache_.clear();
  }
  void store_dirty(Value& v, int k);
  // Stores the copies not stored yet, which stay: before anything that may
  // read memory or go elsewhere.
  void flush() {
    for (size_t k = 0; k < cache_.size(); ++k) store_dirty(cache_[k], static_cast<int>(k));
  }
  // Loose code keeps SP in r13, behind by sp_delta_ bytes; framed code
  // knows it as FP − 2h and leaves r13 alone.
  void sync_sp() {
    if (framed_) return;
    if (sp_delta_ != 0) {
      add(r13w, w16(static_cast<uint32_t>(sp_delta_)));
      flags_zero_ = -1;
    }
    sp_delta_ = 0;
  }
  // r13 := SP, for code that reads it: calls, returns, exits, loose code.
  void materialize() {
    if (!framed_) return sync_sp();
    lea(r13d, ptr[r14 - 2 * h_]);  // no wrap: FP in the window, the height within 900 words
  }
  void go_loose() {
    flush();  // loose code pops its copies without storing them
    materialize();
    framed_ = false;
    sp_delta_ = 0;
  }
  bool framed(int i) const {
    return i >= 0 && i < static_cast<int>(t_.height.size()) && t_.height[i] != kLoose;
  }
  // Stack word k below the top in framed code.
  Xbyak::Address slot(int k) { return word[rbx + r14 + 2 * (k - h_)]; }
  // Whether FP + off reaches the word without wrapping when FP lies in the
  // window that framed code keeps it in.
  static bool direct(int32_t off) {
    return off >= -kWindowLow && off <= static_cast<int32_t>(kAddresses) - kWindowHigh - 2;
  }
  // FP − 2n for the LDL family, as an address operand; eax is used when it
  // must be computed.
  Xbyak::Address local(uint16_t n) {
    const int32_t off = -2 * static_cast<int16_t>(n);
    if (framed_ && direct(off)) return word[rbx + r14 + off];
    local_address(n);
    return word[rbx + rax];
  }
  // Goes to `otherwise` unless FP lies in the window and SP is FP − 2h:
  // the check where framed code is entered from elsewhere.
  void check_frame(int32_t h, Label& otherwise) {
    lea(eax, ptr[r14 - kWindowLow]);
    cmp(eax, kWindowHigh - kWindowLow);
    ja(otherwise, T_NEAR);
    lea(eax, ptr[r14 - 2 * h]);
    cmp(ax, r13w);
    jne(otherwise, T_NEAR);
  }
  void vpush(const Value& v);
  void evict_beyond_depth();
  void push_reg(const Reg32& r) { vpush(Value{false, r.getIdx(), 0}); }
  void push_imm(uint16_t v) { vpush(Value{true, 0, v}); }
  Value vpop();
  Reg32 pop_reg();                // into a register the caller releases
  void pop_into(const Reg32& r);  // zero-extended into r, no copy register
  void unalias(int reg);
  Value peek();  // the top word, which stays
  void pop_words(uint32_t n);

  // Addresses into the data space.
  void local_address(uint16_t n) {  // eax := u16(FP − 2n)
    lea(eax, ptr[r14 - 2 * static_cast<int32_t>(n)]);
    movzx(eax, ax);
  }
  void instance_address(uint16_t n) {  // eax := u16(SELF + 2n) & ~1
    lea(eax, ptr[r15 + 2 * static_cast<int32_t>(n)]);
    and_(eax, 0xFFFE);
  }
  int global(uint16_t a) const { return a & 0xFFFE; }

  Label& stub(Stub::Kind kind, uint16_t ip, int32_t kept = kHeld);
  Label& fault(uint8_t op, uint16_t a, uint16_t message, uint16_t ip);
  void hand_over_at(uint16_t addr, int32_t kept);
  void jump_to(uint16_t addr, int32_t kept);
  // Where a jump from the code being written enters instruction i: loose
  // code enters framed code only through the check of the frame (the way
  // a dynamic arrival does), unless an HDR has just made the frame.
  Label& enter(int i) {
    if (framed_ || !framed(i)) return labels_[i];
    wants_check_[i] = true;
    return checked_[i];
  }
  void keep(int32_t value) {
    if (value >= 0) mov(CTXW(kept), w16(static_cast<uint32_t>(value)));
  }
  void compare(uint8_t op, const Value& a, const Value& b);
  void binary(uint8_t op);
  bool flags_only(int i) const;
  bool copies_branch(int i) const;
  void branch_copy(int i);
  // A jump to `to` when condition cc holds (negated: when it does not).
  void jump_if(int cc, bool negated, Label& to) {
    const int c = negated ? cc ^ 1 : cc;
    switch (c) {
      case 2: jb(to, T_NEAR); break;
      case 3: jae(to, T_NEAR); break;
      case 4: je(to, T_NEAR); break;
      case 5: jne(to, T_NEAR); break;
      case 6: jbe(to, T_NEAR); break;
      case 7: ja(to, T_NEAR); break;
      case 12: jl(to, T_NEAR); break;
      case 13: jge(to, T_NEAR); break;
      case 14: jle(to, T_NEAR); break;
      default: jg(to, T_NEAR); break;
    }
  }
  void divide(uint8_t op, uint16_t next);
  void call_procedure(Procedure proc, uint16_t argc, uint16_t mask, uint8_t op, uint16_t n, uint16_t next);
  void interface_call(uint8_t op, uint16_t n, uint16_t next);
  void after_call(uint16_t next);
  void emit_frame(uint8_t op, uint8_t code, uint16_t next, int i);
  void enter_frame(int target, Label& slow, const std::vector<Value>& above);
  void load_word(const Reg32& r, int k);
  void block_service(bool scan, Label& slow, int known);
  void exit_with(Exit why) {
    mov(eax, why);
    jmp(exit_, T_NEAR);
  }

  const Machine& m_;
  const Translation& t_;
  std::vector<Label> labels_;
  std::vector<std::unique_ptr<Stub>> stubs_;
  std::vector<Value> cache_;  // [0] is the top
  uint32_t busy_ = 0;
  int sp_delta_ = 0;  // loose: SP is r13 plus this
  bool framed_ = false;
  int h_ = 0;                   // framed: SP is FP − 2h_
  std::vector<Label> checked_;  // per instruction: its entry through the check of the frame
  std::vector<Label> bodies_;   // per HDR or MHDR with a framed body: the body, its frame made
  std::vector<bool> wants_check_;
  std::vector<int> body_;                 // per instruction: the HDR whose body it is in, or -1
  std::vector<std::vector<Home>> homes_;  // per HDR
  const std::vector<Home>* homes_now_ = nullptr;
  bool skip_store_ = false;  // the push of this instruction is overwritten by the next
  int cur_ = 0;              // the instruction being compiled
  int run_end_ = 0;          // the fuzz build: the end of the straight run the budget was charged for
  // A hand-over from inside the straight run, at instruction i.
  Label& hand_over_inside(int i, int32_t kept) {
    Label& l = stub(Stub::HandOver, t_.code[i].addr, kept);
    stubs_.back()->refund = std::max(0, run_end_ - i);
    return l;
  }
  std::vector<Words> need_after_;  // per instruction: the frame words read after it before written
  int flags_zero_ = -1;            // the register whose zero-ness the flags tell, or -1
  Label exit_, dispatch_, bottom_, hand_over_eax_;
  const void* start_ = nullptr;
  std::vector<const void*> entry_points_;
};

Reg32 Compiler::take() {
  for (;;) {
    for (int r : kCacheRegs)
      if (!(busy_ & 1u << r)) {
        busy_ |= 1u << r;
        return Reg32(r);
      }
    // The deepest copy goes; its word is in memory.
    store_dirty(cache_.back(), static_cast<int>(cache_.size()) - 1);
    release(cache_.back());
    cache_.pop_back();
  }
}

// Stores the word of copy k (0: the top) that an instruction left unstored.
void Compiler::store_dirty(Value& v, int k) {
  if (!v.dirty) return;
  v.dirty = false;
  Xbyak::Address at = word[rbx + rax];
  if (framed_) {
    at = slot(k);
  } else {  // a loose SP may lie anywhere: the address wraps
    sync_sp();
    lea(eax, ptr[r13 + 2 * k]);
    movzx(eax, ax);
  }
  if (v.imm)
    mov(at, w16(v.v));
  else
    mov(at, Reg32(v.reg).cvt16());
}

void Compiler::vpush(const Value& pushed) {
  Value v = pushed;
  if (skip_store_) {
    // The next instruction overwrites this word before anything can read
    // it; store_dirty() stores it if the copy has to go first.
    skip_store_ = false;
    v.dirty = true;
    if (framed_)
      ++h_;
    else
      sp_delta_ -= 2;
    cache_.insert(cache_.begin(), v);
    return;
  }
  if (framed_) {
    // Stored when it is dropped, or popped while a later instruction may
    // read its word.
    v.dirty = v.cond < 0;
    ++h_;
    cache_.insert(cache_.begin(), v);
    evict_beyond_depth();
    return;
  }
  Xbyak::Address at = word[rbx + r13];
  sp_delta_ -= 2;
  sync_sp();
  if (v.imm)
    mov(at, w16(v.v));
  else
    mov(at, Reg32(v.reg).cvt16());
  cache_.insert(cache_.begin(), v);
  evict_beyond_depth();
}

void Compiler::evict_beyond_depth() {
  constexpr size_t kDepth = 8;
  if (cache_.size() > kDepth) {
    store_dirty(cache_.back(), static_cast<int>(cache_.size()) - 1);
    release(cache_.back());
    cache_.pop_back();
  }
}

Value Compiler::vpop() {
  if (!cache_.empty()) {
    Value v = cache_.front();
    if (framed_ && v.dirty && read_later(h_)) store_dirty(v, 0);
    cache_.erase(cache_.begin());
    if (framed_)
      --h_;
    else
      sp_delta_ += 2;
    return v;
  }
  Reg32 r = take();
  if (framed_) {
    movzx(r, slot(0));
    --h_;
  } else {
    sync_sp();
    movzx(r, word[rbx + r13]);
    sp_delta_ += 2;
  }
  return Value{false, r.getIdx(), 0};
}

void Compiler::pop_into(const Reg32& r) {
  if (framed_ && cache_.empty()) {
    movzx(r, slot(0));
    --h_;
    return;
  }
  Value v = vpop();
  if (v.imm)
    mov(r, v.v);
  else
    movzx(r, Reg32(v.reg).cvt16());
  release(v);
}

Reg32 Compiler::pop_reg() {
  Value v = vpop();
  if (!v.imm && !v.alias) return Reg32(v.reg);
  Reg32 r = take();
  if (v.imm)
    mov(r, v.v);
  else
    mov(r, Reg32(v.reg));
  return r;
}

// The copies that read reg get registers of their own, before reg changes.
void Compiler::unalias(int reg) {
  for (size_t k = 0; k < cache_.size(); ++k) {
    if (!cache_[k].alias || cache_[k].reg != reg) continue;
    Reg32 r = take();
    if (k >= cache_.size()) {  // take() let this very copy go, its word stored
      busy_ &= ~(1u << r.getIdx());
      break;
    }
    mov(r, Reg32(reg));
    cache_[k].reg = r.getIdx();
    cache_[k].alias = false;
  }
}

Value Compiler::peek() {
  if (cache_.empty()) {
    sync_sp();
    Reg32 r = take();
    movzx(r, framed_ ? slot(0) : word[rbx + r13]);
    cache_.push_back(Value{false, r.getIdx(), 0});
  }
  return cache_.front();
}

void Compiler::pop_words(uint32_t n) {
  drop();
  if (framed_) {
    h_ -= static_cast<int>(n);
    return;
  }
  sp_delta_ += static_cast<int>(2 * (n & 0x7FFF));
  sp_delta_ = static_cast<int16_t>(sp_delta_);
  sync_sp();
}

Label& Compiler::stub(Stub::Kind kind, uint16_t ip, int32_t kept) {
  auto s = std::make_unique<Stub>();
  s->kind = kind;
  s->ip = ip;
  s->kept = kept;
  s->framed = framed_;
  s->h = h_;
  s->sp_delta = sp_delta_;
  stubs_.push_back(std::move(s));
  return stubs_.back()->label;
}

Label& Compiler::fault(uint8_t op, uint16_t a, uint16_t message, uint16_t ip) {
  Label& l = stub(Stub::Fault, ip);
  Stub& s = *stubs_.back();
  s.cur = op;
  s.cur_a = a;
  s.message = message;
  return l;
}

void Compiler::hand_over_at(uint16_t addr, int32_t kept) { jmp(stub(Stub::HandOver, addr, kept), T_NEAR); }

// A static jump: to the code of the target, or to the interpreter when the
// target is no instruction of the decoded text.
void Compiler::jump_to(uint16_t addr, int32_t kept) {
  int i = t_.at(addr);
  if (i < 0) return hand_over_at(addr, kept);
  if (!framed(i)) materialize();
  jmp(enter(i), T_NEAR);
}

void Compiler::prologue() {
  // uint32_t enter(Context* rdi, const void* rsi)
  push(rbx);
  push(rbp);
  push(r12);
  push(r13);
  push(r14);
  push(r15);
  sub(rsp, 8);
  mov(r12, rdi);
  mov(CTX(base_rsp), rsp);
  lea(rax, ptr[rsp - static_cast<int>(kNativeRoom)]);
  mov(CTX(limit_rsp), rax);
  mov(rbx, CTX(data));
  movzx(r13d, CTXW(sp));
  movzx(r14d, CTXW(fp));
  movzx(r15d, CTXW(self));
  movzx(ebp, CTXW(rr));
  lea(rcx, ptr[rip + bottom_]);
  push(rcx);
  jmp(rsi);

  // A return with no call of the code below it: dispatch on the address,
  // with this place below again.
  L(bottom_);
  lea(rcx, ptr[rip + bottom_]);
  push(rcx);
  // Dispatch on the Vcode address in ax.
  L(dispatch_);
  movzx(eax, ax);
  mov(rcx, CTX(entries));
  mov(rcx, ptr[rcx + rax * 8]);
  test(rcx, rcx);
  jz(hand_over_eax_, T_NEAR);
  jmp(rcx);

  L(hand_over_eax_);
  mov(CTXW(ip), ax);
  exit_with(kHandOver);

  // eax: why. The registers go back to the context.
  L(exit_);
  mov(CTXW(sp), r13w);
  mov(CTXW(fp), r14w);
  mov(CTXW(self), r15w);
  mov(CTXW(rr), bp);
  mov(rsp, CTX(base_rsp));
  add(rsp, 8);
  pop(r15);
  pop(r14);
  pop(r13);
  pop(r12);
  pop(rbp);
  pop(rbx);
  ret();
}

// The operators that take two words and leave one in the place of the
// first, reading no memory.
bool binary_op(uint8_t op) {
  switch (op) {
    case vcode::MUL:
    case vcode::DIV:
    case vcode::UMUL:
    case vcode::UDIV:
    case vcode::MOD:
    case vcode::NORM:
    case vcode::NORMB: return true;
    default: return op >= vcode::ADD && op <= vcode::UGTEQ;
  }
}

bool conditional_branch(uint8_t op) {
  return op == vcode::BRF || op == vcode::BRT || op == vcode::NBRF || op == vcode::NBRT;
}

// The instructions that push one word and take none.
bool pushes_one(uint8_t op) {
  switch (op) {
    case vcode::LDL:
    case vcode::LDG:
    case vcode::NUM:
    case vcode::LDGV:
    case vcode::LDLAB:
    case vcode::LDLV:
    case vcode::LDI:
    case vcode::LDIV:
    case vcode::SELF: return true;
    default: return false;
  }
}

// The instructions whose last act is the push of their result.
bool pushes_last(uint8_t op) {
  return pushes_one(op) || op == vcode::DEREF || op == vcode::DREFB || op == vcode::NEG ||
         op == vcode::LNOT || op == vcode::BNOT || binary_op(op);
}

// Whether the word instruction i pushes is overwritten by a later one
// before anything could read it: an operator takes it and leaves its
// result in the same place, and what comes between reads no memory.
bool Compiler::store_is_dead(int i) const {
  const int n = static_cast<int>(t_.code.size());
  if (!pushes_last(t_.code[i].op) || i + 1 >= n || t_.has(i + 1, kLeader)) return false;
  const Decoded& y = t_.code[i + 1];
  if (y.op == vcode::NEG || y.op == vcode::LNOT || y.op == vcode::BNOT) return true;
  if (i + 2 >= n || t_.has(i + 2, kLeader) || !binary_op(t_.code[i + 2].op)) return false;
  switch (y.op) {
    case vcode::NUM:
    case vcode::LDGV:
    case vcode::LDLAB:
    case vcode::LDLV:
    case vcode::LDIV:
    case vcode::SELF:
    case vcode::DUP: return true;
    case vcode::LDL:  // unless it reads that very word
      return framed(i) && framed(i + 1) && static_cast<int16_t>(y.a) != t_.height[i + 1];
    default: return false;
  }
}

// LDL n, NUM k or LDL m (another local), ADD or SUB, SAVL n in a straight
// run of framed code: the local changes in place, and the two words the
// byte loop leaves above the stack (the sum, the other operand) are stored
// where a later instruction may read them.
bool Compiler::increment(int i) {
  const int n = static_cast<int>(t_.code.size());
  if (!framed_ || i + 3 >= n) return false;
  const Decoded& d = t_.code[i];
  const Decoded& y = t_.code[i + 1];
  const uint8_t op = t_.code[i + 2].op;
  const bool by_local = y.op == vcode::LDL;
  // Neither local may be one of the two words the sequence pushes, where
  // the byte loop would read or leave another value.
  auto usable = [&](uint16_t local) {
    const int32_t w = local_word(local);
    return direct(-2 * static_cast<int16_t>(local)) && !copied(w) && w != ((h_ + 1) & 0x7FFF) &&
           w != ((h_ + 2) & 0x7FFF);
  };
  if ((y.op != vcode::NUM && !by_local) || (op != vcode::ADD && op != vcode::SUB) ||
      t_.code[i + 3].op != vcode::SAVL || t_.code[i + 3].a != d.a || !usable(d.a) ||
      (by_local && (!usable(y.a) || local_word(y.a) == local_word(d.a))))
    return false;
  for (int j = i + 1; j <= i + 3; ++j)
    if (t_.has(j, kLeader) || !framed(j) || body_[j] != body_[i]) return false;
  for (int j = i; j <= i + 3; ++j)
    if (t_.has(j, kKeepOperand)) mov(CTXW(kept), w16(t_.code[j].a));
  const uint16_t k = op == vcode::ADD ? y.a : static_cast<uint16_t>(-y.a);
  const Xbyak::Address at = local(d.a);
  const int home = home_of(d.a);
  // The local that is added: its home, or ecx.
  Reg32 by = ecx;
  if (by_local) {
    const int h = home_of(y.a);
    if (h >= 0)
      by = Reg32(h);
    else
      movzx(ecx, local(y.a));
  }
  const Words after = need_after_[i + 3];
  auto needed = [&](int32_t word) {
    const Words bit = frame_word(word);
    return !bit || (after & bit);
  };
  if (home >= 0) {
    unalias(home);
    const Reg32 r(home);
    if (!by_local)
      add(r, k);
    else if (op == vcode::ADD)
      add(r, by);
    else
      sub(r, by);
    mov(at, r.cvt16());
    if (needed(h_ + 1)) mov(slot(-1), r.cvt16());
  } else {
    if (!by_local)
      add(at, w16(k));
    else if (op == vcode::ADD)
      add(at, by.cvt16());
    else
      sub(at, by.cvt16());
    if (needed(h_ + 1)) {
      movzx(eax, at);
      mov(slot(-1), ax);
    }
  }
  if (needed(h_ + 2)) {
    if (by_local)
      mov(slot(-2), by.cvt16());
    else
      mov(slot(-2), w16(y.a));
  }
  flags_zero_ = -1;
  fused_end_ = i + 4;
  return true;
}

// NBRT to a BRF (or NBRF to a BRT) falls through it when it jumps there,
// NBRT to a BRT (NBRF to a BRF) branches on: the jump goes there straight,
// the kept word popped, in the same body and frame. Not in the fuzz build,
// whose budget counts every instruction run.
void Compiler::plan_threads() {
  const int n = static_cast<int>(t_.code.size());
  thread_.assign(n, -1);
#ifndef VEK_FUZZ
  for (int i = 0; i < n; ++i) {
    const Decoded& d = t_.code[i];
    if ((d.op != vcode::NBRF && d.op != vcode::NBRT) || !framed(i)) continue;
    const int j = t_.at(d.a);
    if (j < 0 || j == i || !framed(j) || t_.height[j] != t_.height[i] || body_[j] != body_[i]) continue;
    const uint8_t op = t_.code[j].op;
    if (op != vcode::BRF && op != vcode::BRT) continue;
    const int to = (d.op == vcode::NBRT) == (op == vcode::BRT) ? t_.at(t_.code[j].a) : j + 1;
    if (to < 0 || to >= n || !framed(to) || t_.height[to] != t_.height[i] - 1 || body_[to] != body_[i])
      continue;
    thread_[i] = to;
  }
#endif
}

// A threaded NBRF or NBRT (thread_) on the word v at the top: the jump
// leaves it popped, stored where the branch it passes would store it, and
// the kept operand that branch would leave; the way on keeps the word,
// which is known there when a comparison left it (NBRT: 0; NBRF: −1) or
// 0 (NBRT).
void Compiler::keep_branch(int i, const Value& v) {
  const Decoded& d = t_.code[i];
  const int j = t_.at(d.a);
  const bool on_true = d.op == vcode::NBRT;
  const int32_t off = -2 * h_;
  cache_.erase(cache_.begin());
  --h_;
  flush();
  const Words bit = frame_word(t_.height[j]);
  const bool store = !bit || (need_after_[j] & bit);
  const bool keeps = t_.has(j, kKeepOperand);
  Label& to = labels_[thread_[i]];
  Label* jump = &to;
  if (store || keeps) {
    auto tail = std::make_unique<Tail>();
    const uint16_t kept = t_.code[j].a;
    Value w = v;
    if (v.cond >= 0) w = Value{true, 0, static_cast<uint16_t>(on_true ? 0xFFFF : 0)};
    tail->emit = [this, w, off, store, keeps, kept, &to] {
      if (store) {
        if (w.imm)
          mov(word[rbx + r14 + off], w16(w.v));
        else
          mov(word[rbx + r14 + off], Reg32(w.reg).cvt16());
      }
      if (keeps) mov(CTXW(kept), w16(kept));
      jmp(to, T_NEAR);
    };
    jump = &tail->label;
    tails_.push_back(std::move(tail));
  }
  if (v.cond >= 0) {
    jump_if(v.cond, !on_true, *jump);
  } else {
    if (v.reg != flags_zero_) test(Reg32(v.reg).cvt16(), Reg32(v.reg).cvt16());
    if (on_true)
      jnz(*jump, T_NEAR);
    else
      jz(*jump, T_NEAR);
  }
  Value w = v;
  if (on_true || v.cond >= 0) {
    release(v);
    w = Value{true, 0, static_cast<uint16_t>(on_true ? 0 : 0xFFFF)};
    w.dirty = true;
  }
  cache_.insert(cache_.begin(), w);
  ++h_;
}

void Compiler::plan_homes() {
  const int n = static_cast<int>(t_.code.size());
  body_.assign(n, -1);
  homes_.assign(n, {});
  std::vector<bool> shared(n, false);
  std::vector<int> work;
  auto is_entry = [&](int i) { return t_.code[i].op == vcode::HDR || t_.code[i].op == vcode::MHDR; };
  for (int h = 0; h < n; ++h) {
    if (!is_entry(h) || !framed(h + 1)) continue;
    // The body: framed code reached from the HDR without another one.
    work.assign(1, h + 1);
    while (!work.empty()) {
      int i = work.back();
      work.pop_back();
      if (i < 0 || i >= n || !framed(i) || is_entry(i) || body_[i] == h) continue;
      if (body_[i] >= 0) {
        shared[h] = shared[body_[i]] = true;
        continue;
      }
      body_[i] = h;
      const Decoded& d = t_.code[i];
      const uint8_t op = d.op;
      bool on = op != vcode::JUMP && op != vcode::END && op != vcode::ENDM && op != vcode::HALT &&
                op != vcode::CALX && op != vcode::ICALX;
      if (on) work.push_back(i + 1);  // CALL and CALR return there too
      if (op == vcode::BRF || op == vcode::BRT || op == vcode::NBRF || op == vcode::NBRT ||
          op == vcode::JUMP || op == vcode::UNEXT || op == vcode::DNEXT)
        work.push_back(t_.at(d.a));
    }
  }
  // Code that runs or jumps into a body from outside it (code of no
  // procedure, another body) would arrive without the body's homes loaded.
  // Code that nothing reaches (the return a compiler leaves after a jump
  // to the end) never arrives.
  for (int p = 0; p < n; ++p) {
    if (!t_.has(p, kReached)) continue;
    const Decoded& d = t_.code[p];
    auto into = [&](int q) {
      if (q >= 0 && q < n && body_[q] >= 0 && body_[q] != body_[p] && !(is_entry(p) && q == p + 1))
        shared[body_[q]] = true;
    };
    if (falls_through(d.op)) into(p + 1);
    if (conditional_branch(d.op) || d.op == vcode::JUMP || d.op == vcode::UNEXT || d.op == vcode::DNEXT ||
        d.op == vcode::CALL)
      into(t_.at(d.a));
  }
  // Per body: the stack heights something writes, and the uses of locals.
  std::vector<std::vector<int>> members(n);
  for (int i = 0; i < n; ++i)
    if (body_[i] >= 0) members[body_[i]].push_back(i);
  for (int h = 0; h < n; ++h) {
    if (!is_entry(h) || !framed(h + 1) || shared[h]) continue;
    // Heights from −1024 (above FP, over the arguments) to 1023.
    constexpr int32_t kReach = 1024;
    std::vector<bool> written(2 * kReach, false);
    auto write = [&](int32_t height) {
      if (height >= -kReach && height < kReach) written[height + kReach] = true;
    };
    std::vector<std::pair<int32_t, int>> uses;  // offset, LDL count
    for (int i : members[h]) {
      const Decoded& d = t_.code[i];
      const int32_t ht = t_.height[i];
      switch (d.op) {
        case vcode::SWAP: write(ht - 1); [[fallthrough]];
        case vcode::NEG:
        case vcode::LNOT:
        case vcode::BNOT:
        case vcode::CALR: write(ht); break;
        case vcode::CLEAN: write(ht + 1 - d.a); break;
        case vcode::DEREF:
        case vcode::DREFB: write(ht - 1); break;
        case vcode::CALL: write(ht + 1); break;
        default:
          if (binary_op(d.op)) write(ht - 1);
          if (pushes_one(d.op)) write(ht + 1);
          if (d.op == vcode::DUP) write(ht + 1);
          break;
      }
      if (d.op == vcode::LDL) {
        const int32_t off = -2 * static_cast<int16_t>(d.a);
        auto u = std::find_if(uses.begin(), uses.end(), [&](auto& x) { return x.first == off; });
        if (u == uses.end())
          uses.push_back({off, 1});
        else
          ++u->second;
      }
    }
    std::sort(uses.begin(), uses.end(), [](auto& x, auto& y) { return x.second > y.second; });
    constexpr int kHomeRegs[] = {Xbyak::Operand::R11D, Xbyak::Operand::R10D, Xbyak::Operand::R9D,
                                 Xbyak::Operand::R8D};
    for (const auto& [off, count] : uses) {
      if (homes_[h].size() == std::size(kHomeRegs) || count < 2) break;
      const int32_t local = -off / 2;  // n of LDL n
      bool overlaid = local == 0 || local < -kReach || local >= kReach || written[local + kReach];
      if (!direct(off) || overlaid) continue;
      homes_[h].push_back({off, kHomeRegs[homes_[h].size()]});
    }
  }
}

// Backwards over framed code: the words of the frame that may be read
// after each instruction before something writes them. A pop reads its
// word; anything that may read memory anywhere, or leaves the framed code
// (calls, returns, services, the loose code, the interpreter), reads them
// all.
void Compiler::plan_stores() {
  const int n = static_cast<int>(t_.code.size());
  std::vector<Words> gen(n, kEvery), kill(n, 0), in(n, kEvery);
  std::vector<bool> every(n, true);
  for (int i = 0; i < n; ++i) {
    if (!framed(i)) continue;
    const Decoded& d = t_.code[i];
    const int32_t h = t_.height[i];
    const Words top = frame_word(h), second = frame_word(h - 1), above = frame_word(h + 1);
    Words g = 0, k = 0;
    bool all = false;
    switch (d.op) {
      case vcode::GLUE:
      case vcode::LINE:
      case vcode::JUMP:
      case vcode::STACK: break;
      case vcode::LDL: g = frame_word(local_word(d.a)), k = above; break;
      case vcode::NUM:
      case vcode::LDGV:
      case vcode::LDLAB:
      case vcode::LDLV:
      case vcode::LDIV:
      case vcode::SELF: k = above; break;
      case vcode::DUP: g = top, k = above; break;
      case vcode::SWAP: g = k = top | second; break;
      case vcode::POP:
      case vcode::BRF:
      case vcode::BRT:
      case vcode::NBRF:
      case vcode::NBRT: g = top; break;
      case vcode::NEG:
      case vcode::LNOT:
      case vcode::BNOT: g = k = top; break;
      case vcode::STORE:
      case vcode::STORB:
      case vcode::UNEXT:
      case vcode::DNEXT: g = top | second; break;  // a store may hit any word, but reads none
      case vcode::SAVG:
      case vcode::SAVI: g = top; break;
      case vcode::SAVL: g = top, k = frame_word(local_word(d.a)); break;
      case vcode::INCL: g = frame_word(local_word(d.a)); break;
      case vcode::CLEAN: k = frame_word(h - d.a + 1); break;
      default:
        if (binary_op(d.op))
          g = top | second, k = second;
        else
          all = true;  // DEREF, LDG, calls, returns, ...
        break;
    }
    if (all) continue;
    every[i] = false;
    gen[i] = g;
    kill[i] = k;
    in[i] = 0;
  }
  need_after_.assign(n, kEvery);
  auto into = [&](int j) { return j < 0 || j >= n ? kEvery : in[j]; };
  for (bool changed = true; changed;) {
    changed = false;
    for (int i = n - 1; i >= 0; --i) {
      if (every[i]) continue;
      const Decoded& d = t_.code[i];
      Words after = 0;
      if (falls_through(d.op)) after |= into(i + 1);
      if (conditional_branch(d.op) || d.op == vcode::JUMP || d.op == vcode::UNEXT || d.op == vcode::DNEXT)
        after |= into(t_.at(d.a));
      need_after_[i] = after & ~kill[i];
      const Words x = gen[i] | need_after_[i];
      if (x != in[i]) {
        in[i] = x;
        changed = true;
      }
    }
  }
}

// The homes of instruction i's body become the current ones; their
// registers are not for copies of stack words meanwhile.
void Compiler::switch_homes(int i) {
  const std::vector<Home>* want = body_[i] >= 0 && !homes_[body_[i]].empty() ? &homes_[body_[i]] : nullptr;
  if (want == homes_now_) return;
  drop();
  if (homes_now_)
    for (const Home& h : *homes_now_) busy_ &= ~(1u << h.reg);
  if (want)
    for (const Home& h : *want) busy_ |= 1u << h.reg;
  homes_now_ = want;
}

void Compiler::compile() {
  prologue();
  plan_homes();
  plan_stores();
  const int n = static_cast<int>(t_.code.size());
  checked_ = std::vector<Label>(n);
  bodies_ = std::vector<Label>(n);
  wants_check_.assign(n, false);
  plan_threads();
  std::vector<bool> targeted(n, false), loop_head(n, false);
  for (int j = 0; j < n; ++j) {
    const uint8_t op = t_.code[j].op;
    const int to = thread_[j] >= 0 ? thread_[j] : t_.at(t_.code[j].a);
    if ((conditional_branch(op) || op == vcode::JUMP || op == vcode::UNEXT || op == vcode::DNEXT ||
         op == vcode::CALL) &&
        to >= 0) {
      targeted[to] = true;
      if (to <= j && op != vcode::CALL) loop_head[to] = true;
    }
  }
  joined_.assign(n, false);
  for (int j = 0; j < n; ++j) {
#ifdef VEK_FUZZ
    joined_[j] = t_.has(j, kLeader);  // every leader charges the budget
#else
    joined_[j] = t_.has(j, kLeader) &&
                 (targeted[j] || t_.has(j, kEntry) || j == 0 || !falls_through(t_.code[j - 1].op));
#endif
  }
  start_ = getCurr();
  for (int i = 0; i < n; ++i) {
    const bool fr = framed(i);
    if (t_.has(i, kLeader)) {
      // Framed code meets only framed code or an HDR's frame here; loose
      // code that runs into it goes through the check.
      const uint8_t before = i > 0 ? t_.code[i - 1].op : static_cast<uint8_t>(vcode::JUMP);
      if (fr && !framed_ && falls_through(before) && before != vcode::HDR && before != vcode::MHDR) {
        sync_sp();
        jmp(enter(i), T_NEAR);
      }
      // Framed code that only the instruction before runs into (the way on
      // after a branch) keeps its copies.
      const bool only_after =
          fr && framed_ && h_ == t_.height[i] && falls_through(before) && !targeted[i] && !t_.has(i, kEntry);
      if (!only_after) {
        if (!fr) materialize();
        drop();
      }
      // A loop starts on a fresh line of the instruction fetch, where no
      // padding is run through.
      if (loop_head[i] && !falls_through(before)) align(32);
      L(labels_[i]);
      framed_ = fr;
      h_ = fr ? t_.height[i] : 0;
      if (!only_after) sp_delta_ = 0;
    } else if (fr != framed_) {
      if (fr) {  // the body after HDR or MHDR: its copies stay valid
        sync_sp();
        framed_ = true;
        h_ = t_.height[i];
      } else {
        go_loose();
      }
    }
#ifdef VEK_FUZZ
    // The budget: a straight run goes only when it fits, else the
    // interpreter counts it out. A run ends after a core service, whose
    // charge depends on the budget left as the byte loop leaves it.
    auto service = [&](int j) { return t_.code[j].op == vcode::ICALL || t_.code[j].op == vcode::SYS; };
    if (t_.has(i, kLeader) || (i > 0 && service(i - 1))) {
      flush();  // the interpreter may take over here
      int len = 1;
      while (i + len < n && !t_.has(i + len, kLeader) && !service(i + len - 1)) ++len;
      run_end_ = i + len;
      Label enough;
      mov(rax, CTX(budget));
      mov(rdx, ptr[rax]);
      cmp(rdx, len);
      ja(enough, T_NEAR);
      jmp(stub(Stub::HandOver, t_.code[i].addr, t_.kept[i]), T_NEAR);
      L(enough);
      sub(rdx, len);
      mov(ptr[rax], rdx);
    }
#endif
    if (i < fused_end_) continue;  // compiled with one before
    switch_homes(i);
    if (t_.has(i, kLeader) || !conditional_branch(t_.code[i].op)) flags_zero_ = -1;
    skip_store_ = store_is_dead(i);
    cur_ = i;
    instruction(i);
    skip_store_ = false;
  }
  // Running off the decoded text: the interpreter meets what lies there.
  drop();
  if (n > 0) {
    const Decoded& last = t_.code[n - 1];
    hand_over_at(m_.etext, last.next - last.addr > 1 ? last.a : t_.kept[n - 1]);
  } else {
    hand_over_at(0, 0);
  }
  // A dynamic arrival in framed code checks the frame first, and so does
  // loose code that goes there.
  for (int i = 0; i < n; ++i) {
    if (!(t_.has(i, kEntry) && framed(i)) && !wants_check_[i]) continue;
    L(checked_[i]);
    framed_ = false;
    sp_delta_ = 0;
    Label& otherwise = stub(Stub::HandOver, t_.code[i].addr);
    check_frame(t_.height[i], otherwise);
    if (body_[i] >= 0) load_homes(homes_[body_[i]]);
    jmp(labels_[i], T_NEAR);
  }
  emit_stubs();
  for (int i = 0; i < n; ++i)
    if (t_.has(i, kEntry)) entry_points_.push_back((framed(i) ? checked_[i] : labels_[i]).getAddress());
}

void Compiler::emit_stubs() {
  for (auto& p : tails_) {
    L(p->label);
    p->emit();
  }
  for (auto& p : stubs_) {
    Stub& s = *p;
    L(s.label);
    if (s.framed) {
      lea(r13d, ptr[r14 - 2 * s.h]);
      movzx(r13d, r13w);
    } else if (s.sp_delta != 0) {
      add(r13w, w16(static_cast<uint32_t>(s.sp_delta)));
    }
    switch (s.kind) {
      case Stub::Fault:
        mov(CTXW(ip), w16(s.ip));
        mov(CTXW(cur_a), w16(s.cur_a));
        mov(byte[r12 + static_cast<int>(offsetof(Context, cur))], w8(s.cur));
        mov(CTXW(message), w16(s.message));
        exit_with(kFault);
        break;
      case Stub::HandOver:
#ifdef VEK_FUZZ
        if (s.refund > 0) {  // what the run was charged for and the interpreter counts again
          mov(rax, CTX(budget));
          add(qword[rax], s.refund);
        }
#endif
        mov(CTXW(ip), w16(s.ip));
        if (s.kept >= 0) mov(CTXW(kept), w16(static_cast<uint32_t>(s.kept)));
        exit_with(kHandOver);
        break;
      case Stub::Reset:
        mov(rsp, CTX(base_rsp));
        lea(rcx, ptr[rip + bottom_]);
        push(rcx);
        jmp(*s.to, T_NEAR);
        break;
    }
  }
}

void Compiler::compare(uint8_t op, const Value& a, const Value& b) {
  Reg32 ra = Reg32(a.reg);
  if (b.imm)
    cmp(ra.cvt16(), w16(b.v));
  else
    cmp(ra.cvt16(), Reg32(b.reg).cvt16());
  switch (op) {
    case vcode::EQU: sete(al); break;
    case vcode::NEQU: setne(al); break;
    case vcode::LESS: setl(al); break;
    case vcode::GRTR: setg(al); break;
    case vcode::LTEQ: setle(al); break;
    case vcode::GTEQ: setge(al); break;
    case vcode::ULESS: setb(al); break;
    case vcode::UGRTR: seta(al); break;
    case vcode::ULTEQ: setbe(al); break;
    case vcode::UGTEQ: setae(al); break;
    default: break;
  }
  movzx(ra, al);
  neg(ra);
  flags_zero_ = ra.getIdx();
}

// The condition under which a comparison is true, as a jcc number
// (Xbyak's order: o no b nb e ne be nbe s ns p np l nl le nle), or -1.
int condition(uint8_t op) {
  switch (op) {
    case vcode::EQU: return 4;
    case vcode::NEQU: return 5;
    case vcode::LESS: return 12;
    case vcode::GRTR: return 15;
    case vcode::LTEQ: return 14;
    case vcode::GTEQ: return 13;
    case vcode::ULESS: return 2;
    case vcode::UGRTR: return 7;
    case vcode::ULTEQ: return 6;
    case vcode::UGTEQ: return 3;
    default: return -1;
  }
}

// Whether the comparison at i leaves a word that only the BRF or BRT after
// it reads: the flags tell the branch, and nothing stores it. (Or the
// NBRF or NBRT after it, threaded.)
bool Compiler::flags_only(int i) const {
  const int n = static_cast<int>(t_.code.size());
  if (!framed_ || i + 1 >= n || !framed(i + 1) || body_[i] != body_[i + 1]) return false;
  const uint8_t next = t_.code[i + 1].op;
  // A threaded NBRF or NBRT knows the word on either way (keep_branch).
  if ((next == vcode::NBRF || next == vcode::NBRT) && thread_[i + 1] >= 0) return !joined_[i + 1];
  if (next != vcode::BRF && next != vcode::BRT) return false;
  if (joined_[i + 1] && !copies_branch(i)) return false;
  const Words bit = frame_word(t_.height[i + 1]);
  return bit && !(need_after_[i + 1] & bit);
}

// Whether the BRF or BRT after instruction i, where control also arrives
// from elsewhere, is done once more at the end of i, on the flags, for the
// way from i (branch_copy): both its ways then lead to the starts of runs
// in the same body. Not in the fuzz build, where each run is charged.
bool Compiler::copies_branch(int i) const {
#ifdef VEK_FUZZ
  (void)i;
  return false;
#else
  const int n = static_cast<int>(t_.code.size());
  const int j = i + 1, to = t_.at(t_.code[j].a), h = t_.height[j] - 1;
  auto fits = [&](int k) {
    return k >= 0 && k < n && framed(k) && t_.height[k] == h && body_[k] == body_[j];
  };
  return fits(to) && fits(j + 1) && t_.has(j + 1, kLeader);
#endif
}

// The branch after instruction i (copies_branch) on the flags of the
// condition at the top, which it pops; the way on goes to the start of the
// run after the branch.
void Compiler::branch_copy(int i) {
  const Decoded& b = t_.code[i + 1];
  Value v = vpop();
  flush();
  if (t_.has(i + 1, kKeepOperand)) mov(CTXW(kept), w16(b.a));
  jump_if(v.cond, b.op == vcode::BRF, labels_[t_.at(b.a)]);
  drop();
  jmp(labels_[i + 2], T_NEAR);
}

// a b -> a op b, computed into a's register.
void Compiler::binary(uint8_t op) {
  Value b = vpop();
  Value av = vpop();
  const int cc = condition(op);
  if (cc >= 0 && flags_only(cur_)) {
    Reg32 a = av.imm ? take() : Reg32(av.reg);
    if (av.imm) mov(a, av.v);
    if (b.imm)
      cmp(a.cvt16(), w16(b.v));
    else
      cmp(a.cvt16(), Reg32(b.reg).cvt16());
    release(b);
    release(av.imm ? Value{false, a.getIdx(), 0} : av);
    Value v;
    v.cond = cc;
    vpush(v);
    if (joined_[cur_ + 1]) branch_copy(cur_);
    return;
  }
  // The result goes into a's register: a copy of its own.
  Reg32 a = av.imm || av.alias ? take() : Reg32(av.reg);
  if (av.imm)
    mov(a, av.v);
  else if (av.alias)
    mov(a, Reg32(av.reg));
  auto operand = [&](auto f) {
    if (b.imm)
      f(a, static_cast<uint32_t>(b.v));
    else
      f(a, Reg32(b.reg));
  };
  switch (op) {
    case vcode::ADD: operand([&](auto x, auto y) { add(x, y); }); break;
    case vcode::SUB: operand([&](auto x, auto y) { sub(x, y); }); break;
    case vcode::BAND: operand([&](auto x, auto y) { and_(x, y); }); break;
    case vcode::BOR: operand([&](auto x, auto y) { or_(x, y); }); break;
    case vcode::BXOR: operand([&](auto x, auto y) { xor_(x, y); }); break;
    case vcode::MUL:
    case vcode::UMUL:
      if (b.imm)
        imul(a, a, static_cast<int16_t>(b.v));
      else
        imul(a, Reg32(b.reg));
      break;
    case vcode::NORM:
      if (b.imm)
        add(a, 2u * b.v);
      else
        lea(a, ptr[a + Reg32(b.reg) * 2]);
      break;
    case vcode::NORMB: operand([&](auto x, auto y) { add(x, y); }); break;
    case vcode::BSHL:
    case vcode::BSHR: {
      // The count is the low 8 bits; from 16 on the word is 0.
      if (b.imm) {
        mov(ecx, b.v & 0xFF);
      } else {
        movzx(ecx, Reg32(b.reg).cvt8());
      }
      if (op == vcode::BSHR) {
        movzx(a, a.cvt16());
        shr(a, cl);
      } else {
        shl(a, cl);
      }
      xor_(edx, edx);
      cmp(ecx, 15);
      cmova(a, edx);
      break;
    }
    default: compare(op, Value{false, a.getIdx(), 0}, b); break;
  }
  release(b);
  push_reg(a);
}

// The divisor is tested before anything moves, as the interpreter does.
void Compiler::divide(uint8_t op, uint16_t next) {
  Value b = peek();
  if (b.imm) {
    mov(ecx, b.v);
  } else {
    movzx(ecx, Reg32(b.reg).cvt16());
  }
  test(ecx, ecx);
  jz(fault(op, 0, kDivide, next), T_NEAR);
  release(vpop());
  Value av = vpop();
  // a in eax: sign-extended for DIV, else zero-extended.
  if (av.imm)
    mov(eax, op == vcode::DIV ? static_cast<uint32_t>(static_cast<int16_t>(av.v)) : av.v);
  else if (op == vcode::DIV)
    movsx(eax, Reg32(av.reg).cvt16());
  else
    movzx(eax, Reg32(av.reg).cvt16());
  release(av);
  if (op == vcode::DIV) {
    // In 32 bits, so that −32768 / −1 gives 32768, which is −32768 as a word.
    movsx(ecx, cx);
    cdq();
    idiv(ecx);
  } else {
    // eax := a / b or a mod b, unsigned, with b in ecx (not 0).
    auto by_power = [&](unsigned k) {
      if (op == vcode::MOD)
        and_(eax, (1u << k) - 1);
      else
        shr(eax, k);
    };
    auto by_ten = [&] {  // n / 10 = n · 0xCCCD >> 19 for every 16-bit n
      imul(edx, eax, 0xCCCD);
      shr(edx, 19);
      if (op == vcode::MOD) {
        lea(edx, ptr[edx + edx * 4]);
        add(edx, edx);
        sub(eax, edx);
      } else {
        mov(eax, edx);
      }
    };
    auto by_any = [&] {
      xor_(edx, edx);
      div(ecx);
      if (op == vcode::MOD) mov(eax, edx);
    };
    if (b.imm && b.v != 0 && (b.v & (b.v - 1)) == 0) {
      by_power(static_cast<unsigned>(__builtin_ctz(b.v)));
    } else if (b.imm) {
      b.v == 10 ? by_ten() : by_any();
    } else {
      // Numbers become text by division by 10 or 16, with the divisor
      // known only at run time: those two take no DIV.
      Label not_ten, not_sixteen, done;
      cmp(ecx, 10);
      jne(not_ten, T_NEAR);
      by_ten();
      jmp(done, T_NEAR);
      L(not_ten);
      cmp(ecx, 16);
      jne(not_sixteen, T_NEAR);
      by_power(4);
      jmp(done, T_NEAR);
      L(not_sixteen);
      by_any();
      L(done);
    }
  }
  Reg32 r = take();
  mov(r, eax);
  push_reg(r);
}

// SYS and ICALL: the faults are known when the code is compiled, since the
// loader has bound every interface for good.
void Compiler::interface_call(uint8_t op, uint16_t n, uint16_t next) {
  const uint8_t code = static_cast<uint8_t>(op | vcode::kHasOperands);
  sync_sp();
  if (op == vcode::SYS) {
    if (n >= kPrimitives) {
      jmp(fault(code, n, kUndefinedPrimitive, next), T_NEAR);
      return;
    }
    const Primitive& p = kPrimitiveTable[n];
    call_procedure(p.proc, p.argc, p.mask, op, n, next);
    return;
  }
  if (n >= kInterfaces || !m_.interfaces[n].named) {
    jmp(fault(code, n, kBadInterface, next), T_NEAR);
    return;
  }
  const Interface& e = m_.interfaces[n];
  if (e.argc > kMaxArgs) {
    jmp(fault(code, n, kTooManyArguments, next), T_NEAR);
    return;
  }
  call_procedure(e.proc, e.argc, e.mask, op, n, next);
}

// The arguments as the interpreter gathers them (argument i of k is the
// stack word k − i above the top; those beyond k are 0), built on an
// aligned native stack, and the procedure called through invoke().
void Compiler::call_procedure(Procedure proc, uint16_t argc, uint16_t mask, uint8_t op, uint16_t n,
                              uint16_t next) {
  static_assert(sizeof(Arg) == 16 && offsetof(Arg, n) == 0 && offsetof(Arg, ref) == 8);
  // The copies of the words below the top stay in their registers once
  // stored: word k (0: the top) is cache_[k].
  Value top[4];
  bool copied_top[4] = {};
  for (size_t k = 1; k < 4 && k < cache_.size(); ++k) top[k] = cache_[k], copied_top[k] = true;
  drop();
  Label slow, done;
  if (argc == 3 && (proc == kPrimitiveTable[kSysMemscan].proc || proc == kPrimitiveTable[kSysMemcopy].proc)) {
    // Stack word k above the top into r, as 16 bits.
    auto word_into = [&](const Reg32& r, int k) {
      const Value& v = top[k];
      if (!copied_top[k])
        load_word(r, k);
      else if (v.imm)
        mov(r, v.v);
      else
        movzx(r, Reg32(v.reg).cvt16());
    };
    word_into(edx, 3);  // p or dest
    word_into(ecx, 1);  // n
    word_into(esi, 2);  // v or src, last: esi may hold another
    const bool scan = proc == kPrimitiveTable[kSysMemscan].proc;
    block_service(scan, slow, scan && copied_top[2] && top[2].imm ? top[2].v & 0xFF : -1);
#ifndef VEK_FUZZ
    return;
#endif
    jmp(done, T_NEAR);
  }
  L(slow);
  const int args = static_cast<int>(offsetof(Context, args));
  for (unsigned i = 0; i < argc; ++i) {
    const int at = args + static_cast<int>(16 * i);
    Xbyak::Address arg = framed_ ? slot(static_cast<int>(argc - i)) : word[rbx + rax];
    if (!framed_) {
      lea(eax, ptr[r13 + 2 * (argc - i)]);
      movzx(eax, ax);
    }
    if (mask >> i & 1) {
      movzx(eax, arg);
      mov(dword[r12 + at], eax);
      lea(rcx, ptr[rbx + rax]);
      mov(ptr[r12 + at + 8], rcx);
    } else {
      movsx(eax, arg);
      mov(dword[r12 + at], eax);
    }
  }
  mov(CTX(saved_rsp), rsp);
  and_(rsp, -16);
  mov(rdi, r12);
  mov(rsi, reinterpret_cast<size_t>(proc));
  lea(rdx, ptr[r12 + args]);
  mov(rax, reinterpret_cast<size_t>(&invoke));
  call(rax);
  mov(rsp, CTX(saved_rsp));
  pxor(xmm0, xmm0);
  for (unsigned i = 0; i < argc; ++i) movaps(ptr[r12 + args + static_cast<int>(16 * i)], xmm0);
  Label ok;
  bt(rax, 32);
  jnc(ok, T_NEAR);
  // What the procedure threw is reported at the call, as the interpreter
  // reports it.
  materialize();
  mov(CTXW(ip), w16(next));
  mov(byte[r12 + static_cast<int>(offsetof(Context, cur))], w8(op | vcode::kHasOperands));
  mov(CTXW(cur_a), w16(n));
  exit_with(kThrown);
  L(ok);
  movzx(ebp, ax);
  reload_homes();  // the procedure may have written them, and had the registers
  L(done);
}

// Stack word k above the top (0: the top) into r, as 16 bits.
void Compiler::load_word(const Reg32& r, int k) {
  if (framed_) {
    movzx(r, slot(k));
    return;
  }
  lea(eax, ptr[r13 + 2 * k]);
  movzx(eax, ax);
  movzx(r, word[rbx + rax]);
}

// vek_memscan(p, v, n) and vek_memcopy(dest, src, n) with their arguments
// in edx, esi and ecx (known: the byte v where it is known, else -1), done here: the block and the count cut
// at the end of the data space as the services cut them. The copies of stack words are gone; esi, edi and r8d
// are free. Under the fuzz build a charge that would end the run goes to `slow`, the service's own call.
void Compiler::block_service(bool scan, Label& slow, int known) {
  // n := min(n, 65536 − p[, 65536 − src])
  mov(eax, kAddresses);
  sub(eax, edx);
  cmp(ecx, eax);
  cmova(ecx, eax);
  if (!scan) {
    mov(eax, kAddresses);
    sub(eax, esi);
    cmp(ecx, eax);
    cmova(ecx, eax);
  }
#ifdef VEK_FUZZ
  mov(eax, ecx);
  shr(eax, 6);
  mov(rdi, CTX(budget));
  cmp(ptr[rdi], rax);
  jbe(slow, T_NEAR);
  sub(ptr[rdi], rax);
#else
  (void)slow;
#endif
  Label end;
  if (scan) {
    // 16 bytes at a time: a load may reach past the block (never past the
    // Machine), the hits there are cut off.
    Label loop, found, none;
    if (known == 0) {
      pxor(xmm1, xmm1);
    } else {
      if (known > 0) {
        mov(esi, static_cast<uint32_t>(known) * 0x01010101u);
      } else {
        movzx(esi, si.cvt8());
        imul(esi, esi, 0x01010101);
      }
      movd(xmm1, esi);
      pshufd(xmm1, xmm1, 0);
    }
    // The first 16 bytes straight, the rest in a loop.
    Label more;
    lea(rdi, ptr[rbx + rdx]);
    movdqu(xmm0, ptr[rdi]);
    pcmpeqb(xmm0, xmm1);
    pmovmskb(esi, xmm0);
    bsf(esi, esi);
    jz(more, T_NEAR);
    cmp(esi, ecx);
    jae(none, T_NEAR);
    mov(ebp, esi);
    jmp(end, T_NEAR);
    L(more);
    mov(eax, 16);
    cmp(eax, ecx);
    jae(none, T_NEAR);
    L(loop);
    movdqu(xmm0, ptr[rdi + rax]);
    pcmpeqb(xmm0, xmm1);
    pmovmskb(esi, xmm0);
    test(esi, esi);
    jnz(found, T_NEAR);
    add(eax, 16);
    cmp(eax, ecx);
    jb(loop, T_NEAR);
    L(none);
    mov(ebp, 0xFFFF);
    jmp(end, T_NEAR);
    L(found);
    bsf(esi, esi);
    add(eax, esi);
    cmp(eax, ecx);
    jae(none, T_NEAR);
    mov(ebp, eax);
    L(end);
    return;
  }
  // A forward copy unless dest lies inside the source; a short one byte by
  // byte, else memmove.
  Label forward, bytes, big;
  xor_(ebp, ebp);
  mov(eax, edx);
  sub(eax, esi);  // dest − src
  jbe(forward, T_NEAR);
  cmp(eax, ecx);
  jb(big, T_NEAR);
  L(forward);
  cmp(ecx, 16);
  ja(big, T_NEAR);
  lea(rdx, ptr[rbx + rdx]);
  lea(rsi, ptr[rbx + rsi]);
  xor_(eax, eax);
  L(bytes);
  cmp(eax, ecx);
  jae(end, T_NEAR);
  movzx(edi, byte[rsi + rax]);
  mov(byte[rdx + rax], dil);
  inc(eax);
  jmp(bytes);
  L(big);
  lea(rdi, ptr[rbx + rdx]);
  lea(rsi, ptr[rbx + rsi]);
  mov(edx, ecx);
  mov(CTX(saved_rsp), rsp);
  and_(rsp, -16);
  mov(rax, reinterpret_cast<size_t>(&std::memmove));
  call(rax);
  mov(rsp, CTX(saved_rsp));
  L(end);
  reload_homes();  // the copy may have reached them, and memmove had the registers
}

// After a native call: eax holds the address the return took from the
// Vcode stack; any other than the pushed one is dispatched.
void Compiler::after_call(uint16_t next) {
  cmp(eax, next);
  jne(dispatch_, T_NEAR);
  // The return left SP in r13, the pushed return address taken.
  framed_ = false;
  sp_delta_ = 0;
  int i = t_.at(next);
  if (framed(i)) {
    // As check_frame(), with FP taken from SP where they agree, so that
    // what follows need not wait for the load of the frame word.
    Label& otherwise = stub(Stub::HandOver, next);
    lea(ecx, ptr[r13 + 2 * t_.height[i]]);
    cmp(ecx, r14d);
    jne(otherwise, T_NEAR);
    mov(r14d, ecx);
    lea(eax, ptr[rcx - kWindowLow]);
    cmp(eax, kWindowHigh - kWindowLow);
    ja(otherwise, T_NEAR);
  }
  reload_homes();  // the callee had the registers
}

// A CALL from framed code, its return address pushed, to the HDR or MHDR
// at target with a framed body: the frame made here, where its FP is a
// fixed offset from this one, and a call straight into the body. Where
// the new FP would leave the window or SP fall below Edata (or, in the
// fuzz build, the budget not cover the HDR's run), `slow` calls the HDR.
void Compiler::enter_frame(int target, Label& slow, const std::vector<Value>& above) {
  const bool method = t_.code[target].op == vcode::MHDR;
  const int32_t fp = 2 * h_ + 2;  // the new FP is this far below
  const int32_t floor = std::max<int32_t>(kWindowLow, m_.edata > 0 ? m_.edata + (method ? 2 : 0) : 0);
  cmp(r14d, floor + fp);
  jb(slow, T_NEAR);
#ifdef VEK_FUZZ
  const int n = static_cast<int>(t_.code.size());
  auto service = [&](int j) { return t_.code[j].op == vcode::ICALL || t_.code[j].op == vcode::SYS; };
  int len = 1;
  while (target + len < n && !t_.has(target + len, kLeader) && !service(target + len - 1)) ++len;
  mov(rax, CTX(budget));
  mov(rdx, ptr[rax]);
  cmp(rdx, len);
  jbe(slow, T_NEAR);
  sub(rdx, len);
  mov(ptr[rax], rdx);
#endif
  mov(ecx, r14d);
  shr(ecx, 1);
  mov(word[rbx + r14 - fp], cx);
  // SELF and the homes from the copies the caller has of their words
  // (above[j] is the word at the new FP + 2j + 2), so that the callee need
  // not wait for the loads of what was just stored; a copy whose register
  // an earlier move has written is read from memory.
  uint32_t written = 0;
  auto from_copy = [&](const Reg32& r, int32_t off) {
    const size_t j = static_cast<size_t>((off - 2) / 2);
    if (off < 4 || off % 2 || j >= above.size() || above[j].cond >= 0) return false;
    const Value& v = above[j];
    if (v.imm)
      mov(r, v.v);
    else if (written & 1u << v.reg)
      return false;
    else
      movzx(r, Reg32(v.reg).cvt16());
    return true;
  };
  if (method) {
    mov(word[rbx + r14 - fp - 2], r15w);
    if (!from_copy(r15d, 4)) movzx(r15d, word[rbx + r14 - fp + 4]);
  }
  lea(r14d, ptr[r14 - fp]);
  for (const Home& h : homes_[target]) {
    if (!from_copy(Reg32(h.reg), h.off)) movzx(Reg32(h.reg), word[rbx + r14 + h.off]);
    written |= 1u << h.reg;
  }
  // The stubs see the callee's frame: SP is its FP, or one word below.
  const int h = h_;
  h_ = method ? 1 : 0;
  Label& reset = stub(Stub::Reset, t_.code[target].next);
  stubs_.back()->to = &bodies_[target];
  h_ = h;
  cmp(rsp, CTX(limit_rsp));
  jb(reset, T_NEAR);
  call(bodies_[target]);
}

// HDR or MHDR in loose code, the way the interpreter does it; a body that
// would be framed goes to the interpreter (its FP lies outside the window).
void Compiler::emit_frame(uint8_t op, uint8_t code, uint16_t next, int i) {
  Reg32 r = take();
  mov(r, r14d);
  shr(r, 1);
  push_reg(r);
  mov(r14d, r13d);
  if (op == vcode::MHDR) {
    Reg32 s = take();
    mov(s, r15d);
    push_reg(s);
    lea(eax, ptr[r14 + 4]);
    movzx(eax, ax);
    movzx(r15d, word[rbx + rax]);
  }
  // Procedure entry checks the stack as STACK does.
  if (m_.edata > 0) {
    cmp(r13w, w16(m_.edata));
    jb(fault(code, 0, kOverflow, next), T_NEAR);
  }
  if (framed(i + 1)) {
    drop();
    jmp(hand_over_inside(i + 1, t_.kept[i]), T_NEAR);
  }
}

void Compiler::instruction(int i) {
  const Decoded& d = t_.code[i];
  const uint16_t a = d.a;
  const uint16_t next = d.next;
  const uint8_t code = static_cast<uint8_t>(d.op | (d.next - d.addr > 1 ? vcode::kHasOperands : 0));
  if (t_.has(i, kKeepOperand)) mov(CTXW(kept), w16(a));
  switch (d.op) {
    case vcode::GLUE:
    case vcode::LINE: break;
    case vcode::HDR:
    case vcode::MHDR: {
      if (!framed(i + 1)) {
        emit_frame(d.op, code, next, i);
        break;
      }
      // The new FP in the window first: then the frame words are reached
      // directly and the body starts framed.
      const bool method = d.op == vcode::MHDR;
      Label slow, body;
      drop();
      sync_sp();
      lea(eax, ptr[r13 - 2]);
      movzx(eax, ax);
      lea(ecx, ptr[rax - kWindowLow]);
      cmp(ecx, kWindowHigh - kWindowLow);
      ja(slow, T_NEAR);
      mov(ecx, r14d);
      shr(ecx, 1);
      mov(word[rbx + rax], cx);
      mov(r14d, eax);
      if (method) {
        mov(word[rbx + r14 - 2], r15w);
        movzx(r15d, word[rbx + r14 + 4]);
      }
      framed_ = true;
      h_ = method ? 1 : 0;
      if (m_.edata > 0) {  // SP = FP − 2h_ below Edata, no wrap in the window
        cmp(r14d, m_.edata + 2 * h_);
        jb(fault(code, 0, kOverflow, next), T_NEAR);
      }
      load_homes(homes_[i]);
      jmp(body, T_NEAR);
      L(slow);
      framed_ = false;
      h_ = 0;
      emit_frame(d.op, code, next, i);
      framed_ = true;
      h_ = method ? 1 : 0;
      L(body);
      L(bodies_[i]);
      break;
    }
    case vcode::END:
    case vcode::ENDM: {
      // SELF, the frame word into ecx, the return address into eax (edx
      // where the copies below are stored through eax).
      if (d.op == vcode::ENDM) pop_into(r15d);
      pop_into(ecx);
      const Reg32 r = framed_ ? eax : edx;
      pop_into(r);
      drop();  // the words below, at their places from this FP
      materialize();
      lea(r14d, ptr[rcx + rcx]);
      movzx(r14d, r14w);
      if (r != eax) mov(eax, r);
      keep(t_.kept[i]);
      ret();
      break;
    }
    case vcode::POP: {
      Value v = vpop();
      if (v.alias && v.reg == Xbyak::Operand::EBP) break;  // RR stays
      unalias(Xbyak::Operand::EBP);
      if (v.imm)
        mov(ebp, v.v);
      else
        movzx(ebp, Reg32(v.reg).cvt16());
      release(v);
      break;
    }
    case vcode::DUP: {
      Value v = peek();
      if (v.imm) {
        push_imm(v.v);
      } else if (v.alias) {
        Value w = v;
        w.dirty = false;
        vpush(w);
      } else {
        Reg32 r = take();
        mov(r, Reg32(v.reg));
        push_reg(r);
      }
      break;
    }
    case vcode::SWAP: {
      Value b = vpop();
      Value x = vpop();
      vpush(b);
      vpush(x);
      break;
    }
    case vcode::STACK:
      drop();
      if (framed_ && framed(i + 1)) {
        h_ += static_cast<int16_t>(a);
        lea(eax, ptr[r14 - 2 * h_]);
        cmp(ax, w16(m_.edata));
      } else {
        go_loose();
        sp_delta_ = static_cast<int16_t>(-2 * a);
        sync_sp();
        cmp(r13w, w16(m_.edata));
      }
      jb(fault(code, a, kOverflow, next), T_NEAR);
      break;
    case vcode::CLEAN: {
      if (framed_ && !framed(i + 1)) go_loose();
      pop_words(a);
      Value rr;
      rr.reg = Xbyak::Operand::EBP;
      rr.alias = true;
      vpush(rr);
      break;
    }
    case vcode::NEG:
    case vcode::BNOT:
    case vcode::LNOT: {
      if (d.op == vcode::LNOT && flags_only(i) && !cache_.empty() && !cache_.front().imm &&
          cache_.front().cond < 0) {
        // Only the branch after it reads the result: the flags of a test.
        Value v = vpop();
        test(Reg32(v.reg).cvt16(), Reg32(v.reg).cvt16());
        release(v);
        Value c;
        c.cond = 4;  // e: true when the word was 0
        vpush(c);
        if (joined_[i + 1]) branch_copy(i);
        break;
      }
      Reg32 r = pop_reg();
      if (d.op == vcode::NEG) neg(r);
      if (d.op == vcode::BNOT) not_(r);
      if (d.op == vcode::LNOT) {
        // −1 when the word is 0: the borrow of 0 − 1.
        cmp(r.cvt16(), 1);
        sbb(r, r);
      }
      push_reg(r);
      break;
    }
    case vcode::DIV:
    case vcode::UDIV:
    case vcode::MOD: divide(d.op, next); break;
    case vcode::MUL:
    case vcode::UMUL:
    case vcode::ADD:
    case vcode::SUB:
    case vcode::BAND:
    case vcode::BOR:
    case vcode::BXOR:
    case vcode::BSHL:
    case vcode::BSHR:
    case vcode::EQU:
    case vcode::NEQU:
    case vcode::LESS:
    case vcode::GRTR:
    case vcode::LTEQ:
    case vcode::GTEQ:
    case vcode::ULESS:
    case vcode::UGRTR:
    case vcode::ULTEQ:
    case vcode::UGTEQ:
    case vcode::NORM:
    case vcode::NORMB: binary(d.op); break;
    case vcode::LDG: {
      flush();
      Reg32 r = take();
      movzx(r, word[rbx + global(a)]);
      push_reg(r);
      break;
    }
    case vcode::LDGV:
    case vcode::LDLAB:
    case vcode::NUM: push_imm(a); break;
    case vcode::LDL: {
      if (increment(i)) break;
      if (copied(local_word(a))) flush();
      const int home = home_of(a);
      if (home >= 0) {
        Value v;
        v.reg = home;
        v.alias = true;
        vpush(v);
        break;
      }
      Reg32 r = take();
      movzx(r, local(a));
      push_reg(r);
      break;
    }
    case vcode::LDLV: {
      Reg32 r = take();
      lea(r, ptr[r14 - 2 * static_cast<int32_t>(a)]);
      push_reg(r);
      break;
    }
    case vcode::LDI: {
      flush();
      instance_address(a);
      Reg32 r = take();
      movzx(r, word[rbx + rax]);
      push_reg(r);
      break;
    }
    case vcode::LDIV: {
      Reg32 r = take();
      lea(r, ptr[r15 + 2 * static_cast<int32_t>(a)]);
      push_reg(r);
      break;
    }
    case vcode::SELF: {
      Reg32 r = take();
      mov(r, r15d);
      push_reg(r);
      break;
    }
    case vcode::DEREF:
    case vcode::DREFB: {
      Value b = vpop();
      Value xv = vpop();
      // The loaded word goes into x's register where it is x's own.
      Reg32 x = xv.imm || xv.alias ? take() : Reg32(xv.reg);
      flush();
      bool word_load = d.op == vcode::DEREF;
      const int scale = word_load ? 2 : 1;
      if (xv.imm && b.imm)
        mov(eax, static_cast<uint32_t>(xv.v + scale * b.v));
      else if (xv.imm)
        lea(eax, ptr[Reg32(b.reg) * scale + xv.v]);
      else if (b.imm)
        lea(eax, ptr[Reg32(xv.reg) + scale * b.v]);
      else
        lea(eax, ptr[Reg32(xv.reg) + Reg32(b.reg) * scale]);
      release(b);
      if (word_load) {
        and_(eax, 0xFFFE);
        movzx(x, word[rbx + rax]);
      } else {
        movzx(eax, ax);
        movzx(x, byte[rbx + rax]);
      }
      push_reg(x);
      break;
    }
    case vcode::SAVG:
    case vcode::SAVL:
    case vcode::SAVI: {
      Value v = vpop();
      // A local outside the copies leaves them valid.
      const bool keeps =
          d.op == vcode::SAVL && framed_ && direct(-2 * static_cast<int16_t>(a)) && !copied(local_word(a));
      if (!keeps) flush();
      Xbyak::Address at = word[rbx + global(a)];
      if (d.op == vcode::SAVL) {
        at = local(a);
      } else if (d.op == vcode::SAVI) {
        instance_address(a);
        at = word[rbx + rax];
      }
      if (v.imm)
        mov(at, w16(v.v));
      else
        mov(at, Reg32(v.reg).cvt16());
      const int home = d.op == vcode::SAVL ? home_of(a) : -1;
      if (home >= 0) {
        unalias(home);
        if (v.imm)
          mov(Reg32(home), v.v);
        else
          mov(Reg32(home), Reg32(v.reg));
      }
      release(v);
      if (!keeps) drop();  // the store may have reached a copied word
      if (d.op == vcode::SAVG) mov(eax, global(a));
      if (d.op != vcode::SAVL) reload_homes_at_eax();
      break;
    }
    case vcode::STORE:
    case vcode::STORB: {
      Value b = vpop();
      Value x = vpop();
      flush();
      if (x.imm)
        mov(eax, d.op == vcode::STORE ? x.v & 0xFFFE : x.v);
      else if (d.op == vcode::STORE)
        lea(eax, ptr[Reg32(x.reg)]), and_(eax, 0xFFFE);
      else
        movzx(eax, Reg32(x.reg).cvt16());
      release(x);
      if (d.op == vcode::STORE) {
        if (b.imm)
          mov(word[rbx + rax], w16(b.v));
        else
          mov(word[rbx + rax], Reg32(b.reg).cvt16());
      } else {
        if (b.imm)
          mov(byte[rbx + rax], w8(b.v));
        else
          mov(byte[rbx + rax], Reg32(b.reg).cvt8());
      }
      release(b);
      drop();
      reload_homes_at_eax();
      break;
    }
    case vcode::BRF:
    case vcode::BRT:
    case vcode::NBRF:
    case vcode::NBRT: {
      if (thread_[i] >= 0 && !peek().imm) {
        keep_branch(i, peek());
        break;
      }
      bool keep_word = d.op == vcode::NBRF || d.op == vcode::NBRT;
      bool on_zero = d.op == vcode::BRF || d.op == vcode::NBRF;
      Value v = keep_word ? peek() : vpop();
      flush();
      int target = t_.at(a);
      if (framed(target))
        sync_sp();
      else
        materialize();
      if (v.cond >= 0) {
        Label& to = target >= 0 ? enter(target) : stub(Stub::HandOver, a, a);
        jump_if(v.cond, on_zero, to);
      } else if (v.imm) {
        if ((v.v == 0) == on_zero) jump_to(a, a);
      } else {
        // After a comparison the flags tell already.
        if (v.reg != flags_zero_) test(Reg32(v.reg).cvt16(), Reg32(v.reg).cvt16());
        Label& to = target >= 0 ? enter(target) : stub(Stub::HandOver, a, a);
        if (on_zero)
          jz(to, T_NEAR);
        else
          jnz(to, T_NEAR);
      }
      if (!keep_word) release(v);
      break;
    }
    case vcode::JUMP:
      flush();
      jump_to(a, a);
      break;
    case vcode::UNEXT:
    case vcode::DNEXT: {
      Value b = vpop();
      Reg32 x = pop_reg();
      flush();
      if (framed(t_.at(a)))
        sync_sp();
      else
        materialize();
      if (b.imm)
        cmp(x.cvt16(), w16(b.v));
      else
        cmp(x.cvt16(), Reg32(b.reg).cvt16());
      release(b);
      release(Value{false, x.getIdx(), 0});
      int target = t_.at(a);
      Label& to = target >= 0 ? enter(target) : stub(Stub::HandOver, a, a);
      if (d.op == vcode::UNEXT)
        jge(to, T_NEAR);
      else
        jle(to, T_NEAR);
      break;
    }
    case vcode::HALT:
      drop();
      materialize();
      mov(CTXW(ip), w16(next));
      mov(dword[r12 + static_cast<int>(offsetof(Context, status))], static_cast<uint32_t>(a));
      exit_with(kHalt);
      break;
    case vcode::CALL: {
      push_imm(next);
      const int target = t_.at(a);
      const uint8_t to = target >= 0 ? t_.code[target].op : 0;
      // The new FP below this one (a stack above FP would put it higher,
      // perhaps out of the window): the frame made here, and SP only on
      // the way through the HDR, out of the way.
      const bool direct =
          target >= 0 && framed_ && h_ > 0 && (to == vcode::HDR || to == vcode::MHDR) && framed(target + 1);
      if (!direct) materialize();
      const std::vector<Value> above = cache_;
      drop();
      if (target < 0) {
        hand_over_at(a, a);
        break;
      }
      Label& callee = enter(target);
      Label& reset = stub(Stub::Reset, next);
      stubs_.back()->to = &callee;
      if (direct) {
        auto tail = std::make_unique<Tail>();
        enter_frame(target, tail->label, above);
        L(tail->back);
        const int32_t sp = -2 * h_;
        tail->emit = [this, sp, &reset, &callee, back = &tail->back] {
          lea(r13d, ptr[r14 + sp]);
          cmp(rsp, CTX(limit_rsp));
          jb(reset, T_NEAR);
          call(callee);
          jmp(*back, T_NEAR);
        };
        tails_.push_back(std::move(tail));
      } else {
        cmp(rsp, CTX(limit_rsp));
        jb(reset, T_NEAR);
        call(callee);
      }
      after_call(next);
      break;
    }
    case vcode::CALR: {
      Reg32 p = pop_reg();
      push_imm(next);
      keep(t_.kept[i]);
      materialize();
      drop();
      movzx(eax, p.cvt16());
      release(Value{false, p.getIdx(), 0});
      mov(rcx, CTX(entries));
      mov(rcx, ptr[rcx + rax * 8]);
      test(rcx, rcx);
      jz(hand_over_eax_, T_NEAR);
      Label deep, called;
      cmp(rsp, CTX(limit_rsp));
      jb(deep, T_NEAR);
      call(rcx);
      jmp(called, T_NEAR);
      L(deep);
      mov(rsp, CTX(base_rsp));
      lea(rdx, ptr[rip + bottom_]);
      push(rdx);
      jmp(rcx);
      L(called);
      after_call(next);
      break;
    }
    case vcode::CALX:
      sync_sp();
      jmp(fault(code, a, kExternal, next), T_NEAR);
      break;
    case vcode::ICALX:
      sync_sp();
      jmp(fault(code, a, kExternalInterface, next), T_NEAR);
      break;
    case vcode::SYS:
    case vcode::ICALL: interface_call(d.op, a, next); break;
    case vcode::INCG:
    case vcode::INCI:
    case vcode::INCL: {
      const bool keeps =
          d.op == vcode::INCL && framed_ && direct(-2 * static_cast<int16_t>(a)) && !copied(local_word(a));
      if (!keeps) flush();
      Xbyak::Address at = word[rbx + global(a)];
      if (d.op == vcode::INCL) {
        at = local(a);
      } else if (d.op == vcode::INCI) {
        instance_address(a);
        at = word[rbx + rax];
      }
      add(at, w16(d.b));
      const int home = d.op == vcode::INCL ? home_of(a) : -1;
      if (home >= 0) {
        unalias(home);
        add(Reg32(home), d.b);
      }
      if (!keeps) drop();
      if (d.op == vcode::INCG) mov(eax, global(a));
      if (d.op != vcode::INCL) reload_homes_at_eax();
      break;
    }
    default:
      drop();
      jmp(hand_over_inside(i, t_.kept[i]), T_NEAR);
      break;
  }
}

class Compiled {
 public:
  Compiled(const Machine& m, const Translation& t)
      : gen_(m, t, 4096 + 160 * t.code.size() + 64 * 1024),
        // calloc: fresh zero pages, of which only those with an entry get touched
        entries_(static_cast<void**>(std::calloc(kAddresses, sizeof(void*)))) {
    if (!entries_) throw std::bad_alloc();
  }

  bool build() {
    try {
      gen_.compile();
      gen_.readyRE();
      gen_.setProtectModeRE();
    } catch (const Xbyak::Error&) {
      return false;
    }
    return true;
  }
  void fill_entries(const Translation& t) {
    size_t k = 0;
    for (size_t i = 0; i < t.code.size(); ++i)
      if (t.has(static_cast<int>(i), kEntry))
        entries_[t.code[i].addr] = const_cast<void*>(gen_.entry_points()[k++]);
  }
  uint32_t enter(Context& c) {
    c.entries = entries_.get();
    auto f = reinterpret_cast<uint32_t (*)(Context*, const void*)>(const_cast<uint8_t*>(gen_.enter_stub()));
    return f(&c, gen_.start());
  }

 private:
  Compiler gen_;
  struct Free {
    void operator()(void** p) const { std::free(p); }
  };
  std::unique_ptr<void*[], Free> entries_;
};

}  // namespace

bool compiles(const Machine& m, const Translation& t) { return std::make_unique<Compiled>(m, t)->build(); }

void run(Machine& m, const Translation& t) {
  auto code = std::make_unique<Compiled>(m, t);
  if (!code->build()) return;
  code->fill_entries(t);
  std::exception_ptr thrown;
  Context c{};
  c.m = &m;
  c.data = m.data;
  c.thrown = &thrown;
  c.ip = m.regs.ip;
  c.sp = m.regs.sp;
  c.fp = m.regs.fp;
  c.rr = m.regs.rr;
  c.self = m.regs.self;
#ifdef VEK_FUZZ
  c.budget = &m.budget;
#endif
  uint32_t why = code->enter(c);
  code.reset();
  sync_in(m, c);
  switch (why) {
    case kHalt: m.leave(c.status);
    case kFault:
      m.code = {c.cur, c.cur_a, 0};
      if (c.message == kTooManyArguments) m.fault(kMessages[c.message], m.interfaces[c.cur_a].view());
      m.fault(kMessages[c.message]);
    case kThrown: m.code = {c.cur, c.cur_a, 0}; std::rethrow_exception(thrown);
    default: interpret(m, c.kept);
  }
}

}  // namespace vek::vm::jit
