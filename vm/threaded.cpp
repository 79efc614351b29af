// The interpreter's hot loop over the translated text: one slot per
// instruction with its routine and its operands already scaled, jump
// targets as slot positions, and superinstructions for the frequent pairs.
// Every slot keeps the Vcode address after its instruction, which the fault
// report shows. What the slots cannot run as the byte loop would (a jump
// into the middle of an instruction, an address no slot starts at) goes on
// in the reference loop, interpret().
#include <cstdlib>
#include <vector>

#include "vcode/vcode.h"
#include "vm/core_services.h"
#include "vm/interpreter.h"
#include "vm/machine.h"
#include "vm/translate.h"
#include "vm/words.h"

namespace vek::vm {

namespace {

// The superinstructions, each a bit of VKX_FUSE (a hexadecimal mask, all of
// them by default), so that the benchmark can measure each one.
enum Fusion : unsigned {
  kLdlLdl = 1 << 0,      // LDL LDL
  kLdlNum = 1 << 1,      // LDL NUM
  kNumArith = 1 << 2,    // NUM ADD, NUM SUB
  kCompareBrf = 1 << 3,  // EQU NEQU LESS GRTR LTEQ GTEQ, then BRF
  kLdgvLdl = 1 << 4,     // LDGV LDL
  kAddSavl = 1 << 5,     // ADD SAVL
  kJumpEnd = 1 << 6,     // JUMP to END or ENDM: the return itself
  kInclJump = 1 << 7,    // INCL JUMP
  kLdlDeref = 1 << 8,    // LDL DEREF, LDL DREFB
};

unsigned fusions() {
  const char* mask = std::getenv("VKX_FUSE");
  return mask ? static_cast<unsigned>(std::strtoul(mask, nullptr, 16)) : ~0u;
}

struct Slot {
  const void* routine;
  uint16_t a;     // the operand, scaled for its use (see build())
  uint16_t b;     // a second operand: INCG's d, the second of a pair
  uint16_t next;  // the Vcode address after the instruction (or the pair)
  uint16_t at;    // the Vcode address of the instruction
};
static_assert(sizeof(Slot) == 16);

bool compares(uint8_t op) { return op >= vcode::EQU && op <= vcode::GTEQ; }

// The routines of the loop, which the slots point to.
struct Routines {
  const void* op[vcode::kCount];
  const void *keep, *hand_over;
  const void *ldl_ldl, *ldl_num, *num_add, *num_sub, *ldgv_ldl, *add_savl, *incl_jump, *ldl_deref, *ldl_drefb;
  const void *jump_end, *jump_endm;
  const void* compare_brf[6];  // EQU to GTEQ
};

}  // namespace

namespace {

// The loop itself, apart from the building of the slots so that its
// registers stay in CPU registers. Called without a machine it answers its
// routines; with one it runs and does not return.
const Routines* loop(Machine* machine, const Slot* S, const int32_t* entry, const Slot* pc) {
#define VKX_ROUTINE_Exec(name) &&t_##name,
#define VKX_ROUTINE_Fault(name) &&t_##name,
#define VKX_ROUTINE_Directive(name) &&t_directive,
  static const Routines kRoutines = {
      {
#define VCODE_OP(name, code, operands, label, role) VKX_ROUTINE_##role(name)
#include "vcode/instructions.def"
      },
      &&t_keep,
      &&t_hand_over,
      &&t_LDL_LDL,
      &&t_LDL_NUM,
      &&t_NUM_ADD,
      &&t_NUM_SUB,
      &&t_LDGV_LDL,
      &&t_ADD_SAVL,
      &&t_INCL_JUMP,
      &&t_LDL_DEREF,
      &&t_LDL_DREFB,
      &&t_JUMP_END,
      &&t_JUMP_ENDM,
      {&&t_EQU_BRF, &&t_NEQU_BRF, &&t_LESS_BRF, &&t_GRTR_BRF, &&t_LTEQ_BRF, &&t_GTEQ_BRF},
  };
#undef VKX_ROUTINE_Exec
#undef VKX_ROUTINE_Fault
#undef VKX_ROUTINE_Directive
  if (!machine) return &kRoutines;
  Machine& m = *machine;
  uint8_t* const D = m.data;
  const uint16_t edata = m.edata;
  uint16_t sp = m.regs.sp, fp = m.regs.fp, rr = m.regs.rr, self = m.regs.self;
  uint16_t kept = 0;  // the operand the byte loop would keep, where it matters
  uint8_t cur = 0;
  uint16_t cur_a = 0;

#ifdef VEK_FUZZ
  // The budget, counted as the byte loop counts it; a pair that does not
  // fit goes to the byte loop, which counts it out.
#define COUNT(k)                            \
  do {                                      \
    if (m.budget <= (k)) goto hand_over_at; \
    m.budget -= (k);                        \
  } while (0)
#else
#define COUNT(k) (void)0
#endif
#define GO() goto * pc->routine
#define NEXT() \
  do {         \
    ++pc;      \
    GO();      \
  } while (0)
#define SYNC(ip) (m.regs = {(ip), sp, fp, rr, self}, m.code = {cur, cur_a, 0})
#define FAULT(op, a, ...) \
  do {                    \
    cur = (op);           \
    cur_a = (a);          \
    SYNC(pc->next);       \
    m.fault(__VA_ARGS__); \
  } while (0)
#define PUSH(v) (sp = u16(sp - 2), put16(D + sp, (v)))
#define POP(v) (v = get16(D + sp), sp = u16(sp + 2))
#define TOP get16(D + sp)
#define SET_TOP(v) put16(D + sp, (v))
#define LOCAL(off) (D + u16(fp + (off)))
#define LOAD(a) get16(D + (u16(a) & 0xFFFE))
#define STORE_AT(a, v) put16(D + (u16(a) & 0xFFFE), (v))
#define JUMP_SLOT(k) (pc = S + (k))
  // A jump to a Vcode address taken from the stack: to the slot of an
  // entry, or to the byte loop.
#define JUMP_ADDRESS(addr)              \
  do {                                  \
    const uint16_t to_ = (addr);        \
    if (entry[to_] < 0) {               \
      m.regs = {to_, sp, fp, rr, self}; \
      interpret(m, kept);               \
    }                                   \
    pc = S + entry[to_];                \
  } while (0)
#define BINARY(expr)    \
  do {                  \
    COUNT(1);           \
    uint16_t b, a;      \
    POP(b);             \
    a = TOP;            \
    SET_TOP(u16(expr)); \
    NEXT();             \
  } while (0)
#define DIVIDE(op, expr)                               \
  do {                                                 \
    COUNT(1);                                          \
    uint16_t b = TOP, a;                               \
    if (b == 0) FAULT(vcode::op, 0, "divide by zero"); \
    sp = u16(sp + 2);                                  \
    a = TOP;                                           \
    SET_TOP(u16(expr));                                \
    NEXT();                                            \
  } while (0)

  GO();

t_directive:  // never in a clean text
#ifdef VEK_FUZZ
hand_over_at:
#endif
  m.regs = {pc->at, sp, fp, rr, self};
  interpret(m, kept);
t_hand_over:
  if (pc->b) kept = pc->a;
  m.regs = {pc->at, sp, fp, rr, self};
  interpret(m, kept);
t_keep:
  kept = pc->a;
  NEXT();

t_GLUE:
t_LINE:
  COUNT(1);
  NEXT();
t_HDR:
  COUNT(1);
  PUSH(fp >> 1);
  fp = sp;
  if (sp < edata) FAULT(vcode::HDR, 0, "stack overflow");
  NEXT();
t_MHDR:
  COUNT(1);
  PUSH(fp >> 1);
  fp = sp;
  PUSH(self);
  self = get16(D + u16(fp + 4));
  if (sp < edata) FAULT(vcode::MHDR, 0, "stack overflow");
  NEXT();
  // A jump to a return: the jump's operand (the return's address) is kept.
t_JUMP_END:
  COUNT(2);
  kept = pc->a;
  goto end;
t_JUMP_ENDM:
  COUNT(2);
  kept = pc->a;
  goto endm;
t_ENDM:
  COUNT(1);
endm:
  POP(self);
  goto end;
t_END:
  COUNT(1);
end : {
  uint16_t t1, t2;
  POP(t1);
  fp = u16(t1 << 1);
  POP(t2);
  JUMP_ADDRESS(t2);
  GO();
}
t_POP:
  COUNT(1);
  POP(rr);
  NEXT();
t_DUP : {
  COUNT(1);
  uint16_t v = TOP;
  PUSH(v);
  NEXT();
}
t_SWAP : {
  COUNT(1);
  uint16_t b = TOP, a = get16(D + u16(sp + 2));
  SET_TOP(a);
  put16(D + u16(sp + 2), b);
  NEXT();
}
t_STACK:
  COUNT(1);
  sp = u16(sp + pc->a);
  if (sp < edata) FAULT(vcode::STACK | vcode::kHasOperands, pc->b, "stack overflow");
  NEXT();
t_CLEAN:
  COUNT(1);
  sp = u16(sp + pc->a);
  PUSH(rr);
  NEXT();
t_NEG:
  COUNT(1);
  SET_TOP(u16(-TOP));
  NEXT();
t_LNOT:
  COUNT(1);
  SET_TOP(truth(TOP == 0));
  NEXT();
t_BNOT:
  COUNT(1);
  SET_TOP(u16(~TOP));
  NEXT();
#define VKX_OPERATOR(name, expr) t_##name : BINARY(expr);
  VKX_OPERATORS(VKX_OPERATOR)
#undef VKX_OPERATOR
t_DIV:
  DIVIDE(DIV, int32_t{s16(a)} / s16(b));
t_UDIV:
  DIVIDE(UDIV, a / b);
t_MOD:
  DIVIDE(MOD, a % b);
t_LDG:
  COUNT(1);
  PUSH(get16(D + pc->a));
  NEXT();
t_LDGV:
t_LDLAB:
t_NUM:
  COUNT(1);
  PUSH(pc->a);
  NEXT();
t_LDL:
  COUNT(1);
  PUSH(get16(LOCAL(pc->a)));
  NEXT();
t_LDLV:
  COUNT(1);
  PUSH(u16(fp + pc->a));
  NEXT();
t_LDI:
  COUNT(1);
  PUSH(LOAD(self + pc->a));
  NEXT();
t_LDIV:
  COUNT(1);
  PUSH(u16(self + pc->a));
  NEXT();
t_SELF:
  COUNT(1);
  PUSH(self);
  NEXT();
t_DEREF : {
  COUNT(1);
  uint16_t b;
  POP(b);
  SET_TOP(LOAD(TOP + 2u * b));
  NEXT();
}
t_DREFB : {
  COUNT(1);
  uint16_t b;
  POP(b);
  SET_TOP(D[u16(TOP + b)]);
  NEXT();
}
t_SAVG : {
  COUNT(1);
  uint16_t v;
  POP(v);
  put16(D + pc->a, v);
  NEXT();
}
t_SAVL : {
  COUNT(1);
  uint16_t v;
  POP(v);
  put16(LOCAL(pc->a), v);
  NEXT();
}
t_SAVI : {
  COUNT(1);
  uint16_t v;
  POP(v);
  STORE_AT(self + pc->a, v);
  NEXT();
}
t_STORE : {
  COUNT(1);
  uint16_t a, b;
  POP(b);
  POP(a);
  STORE_AT(a, b);
  NEXT();
}
t_STORB : {
  COUNT(1);
  uint16_t a, b;
  POP(b);
  POP(a);
  D[a] = static_cast<uint8_t>(b);
  NEXT();
}
t_BRF : {
  COUNT(1);
  uint16_t v;
  POP(v);
  if (v == 0) {
    JUMP_SLOT(pc->a);
    GO();
  }
  NEXT();
}
t_BRT : {
  COUNT(1);
  uint16_t v;
  POP(v);
  if (v != 0) {
    JUMP_SLOT(pc->a);
    GO();
  }
  NEXT();
}
t_NBRF:
  COUNT(1);
  if (TOP == 0) {
    JUMP_SLOT(pc->a);
    GO();
  }
  NEXT();
t_NBRT:
  COUNT(1);
  if (TOP != 0) {
    JUMP_SLOT(pc->a);
    GO();
  }
  NEXT();
t_JUMP:
  COUNT(1);
  JUMP_SLOT(pc->a);
  GO();
t_UNEXT : {
  COUNT(1);
  uint16_t a, b;
  POP(b);
  POP(a);
  if (s16(a) >= s16(b)) {
    JUMP_SLOT(pc->a);
    GO();
  }
  NEXT();
}
t_DNEXT : {
  COUNT(1);
  uint16_t a, b;
  POP(b);
  POP(a);
  if (s16(a) <= s16(b)) {
    JUMP_SLOT(pc->a);
    GO();
  }
  NEXT();
}
t_HALT:
  COUNT(1);
  SYNC(pc->next);
  m.leave(pc->a);
t_CALL:
  COUNT(1);
  PUSH(pc->next);
  JUMP_SLOT(pc->a);
  GO();
t_CALR : {
  COUNT(1);
  uint16_t p = TOP;
  SET_TOP(pc->next);
  JUMP_ADDRESS(p);
  GO();
}
t_CALX:
  COUNT(1);
  FAULT(vcode::CALX | vcode::kHasOperands, pc->a, "call to external procedure");
t_ICALX:
  COUNT(1);
  FAULT(vcode::ICALX | vcode::kHasOperands, pc->a, "call to external interface");
#define SERVICE(name, call)                \
  t_##name : COUNT(1);                     \
  cur = vcode::name | vcode::kHasOperands; \
  cur_a = pc->a;                           \
  SYNC(pc->next);                          \
  rr = call(m, pc->a);                     \
  NEXT();
  SERVICE(SYS, call_primitive)
  SERVICE(ICALL, call_interface)
#undef SERVICE
t_INCG:
  COUNT(1);
  put16(D + pc->a, u16(get16(D + pc->a) + pc->b));
  NEXT();
t_INCI : {
  COUNT(1);
  uint16_t a = u16(self + pc->a) & 0xFFFE;
  put16(D + a, u16(get16(D + a) + pc->b));
  NEXT();
}
t_INCL : {
  COUNT(1);
  uint8_t* p = LOCAL(pc->a);
  put16(p, u16(get16(p) + pc->b));
  NEXT();
}

  // The superinstructions. Each does what its two instructions do, the
  // words they push stored as they would be.
t_LDL_LDL:
  COUNT(2);
  PUSH(get16(LOCAL(pc->a)));
  PUSH(get16(LOCAL(pc->b)));
  pc += 2;
  GO();
t_LDL_NUM:
  COUNT(2);
  PUSH(get16(LOCAL(pc->a)));
  PUSH(pc->b);
  pc += 2;
  GO();
t_NUM_ADD:
  COUNT(2);
  put16(D + u16(sp - 2), pc->a);
  SET_TOP(u16(TOP + pc->a));
  pc += 2;
  GO();
t_NUM_SUB:
  COUNT(2);
  put16(D + u16(sp - 2), pc->a);
  SET_TOP(u16(TOP - pc->a));
  pc += 2;
  GO();
t_LDGV_LDL:
  COUNT(2);
  PUSH(pc->a);
  PUSH(get16(LOCAL(pc->b)));
  pc += 2;
  GO();
t_ADD_SAVL : {
  COUNT(2);
  uint16_t b, a;
  POP(b);
  a = u16(TOP + b);
  SET_TOP(a);
  sp = u16(sp + 2);
  put16(LOCAL(pc->b), a);
  pc += 2;
  GO();
}
t_INCL_JUMP : {  // the target's slot is in next: neither instruction can fault
  COUNT(2);
  uint8_t* p = LOCAL(pc->a);
  put16(p, u16(get16(p) + pc->b));
  JUMP_SLOT(pc->next);
  GO();
}
t_LDL_DEREF : {
  COUNT(2);
  uint16_t b = get16(LOCAL(pc->a));
  put16(D + u16(sp - 2), b);
  SET_TOP(LOAD(TOP + 2u * b));
  pc += 2;
  GO();
}
t_LDL_DREFB : {
  COUNT(2);
  uint16_t b = get16(LOCAL(pc->a));
  put16(D + u16(sp - 2), b);
  SET_TOP(D[u16(TOP + b)]);
  pc += 2;
  GO();
}
#define COMPARE_BRF(name, expr) \
  t_##name##_BRF : {            \
    COUNT(2);                   \
    uint16_t b, a, v;           \
    POP(b);                     \
    a = TOP;                    \
    v = expr;                   \
    SET_TOP(v);                 \
    sp = u16(sp + 2);           \
    if (v == 0) {               \
      JUMP_SLOT(pc->a);         \
      GO();                     \
    }                           \
    pc += 2;                    \
    GO();                       \
  }
  VKX_COMPARISONS(COMPARE_BRF)
#undef COMPARE_BRF

#undef COUNT
#undef GO
#undef NEXT
#undef SYNC
#undef FAULT
#undef PUSH
#undef POP
#undef TOP
#undef SET_TOP
#undef LOCAL
#undef LOAD
#undef STORE_AT
#undef JUMP_SLOT
#undef JUMP_ADDRESS
#undef BINARY
#undef DIVIDE
}

}  // namespace

void run_translated(Machine& m, const Translation& t) {
  const Routines& r = *loop(nullptr, nullptr, nullptr, nullptr);
  const int n = static_cast<int>(t.code.size());

  // The slots: a KEEP slot before an instruction whose operand is kept at
  // run time and before a return or CALR with a known one, the
  // instruction's own slot, and after all of them the hand-overs for jump
  // targets that start no instruction and for the end of the text.
  std::vector<Slot> slots;
  slots.reserve(static_cast<size_t>(n) * 5 / 4 + 2);
  std::vector<int32_t> first(n + 1, -1);  // the slot an instruction is entered at
  std::vector<int32_t> entry(kAddresses, -1);
  const unsigned fuse = fusions();
  // Slots whose a (or, for INCL JUMP, next) becomes the slot of a target
  // address once every slot is placed.
  struct Patch {
    size_t slot;
    bool in_next;
    uint16_t target;
  };
  std::vector<Patch> patches;
  auto is_jump = [](uint8_t op) {
    return op == vcode::BRF || op == vcode::BRT || op == vcode::NBRF || op == vcode::NBRT ||
           op == vcode::JUMP || op == vcode::UNEXT || op == vcode::DNEXT || op == vcode::CALL;
  };
  auto scaled = [](const Decoded& d) -> uint16_t {
    switch (d.op) {
      case vcode::LDL:
      case vcode::SAVL:
      case vcode::LDLV:
      case vcode::INCL:
      case vcode::STACK: return u16(0u - 2u * d.a);
      case vcode::LDI:
      case vcode::SAVI:
      case vcode::LDIV:
      case vcode::INCI:
      case vcode::CLEAN: return u16(2u * d.a);
      case vcode::LDG:
      case vcode::SAVG:
      case vcode::INCG: return d.a & 0xFFFE;
      default: return d.a;
    }
  };
  for (int i = 0; i < n; ++i) {
    const Decoded& d = t.code[i];
    first[i] = static_cast<int32_t>(slots.size());
    if (t.has(i, kKeepOperand)) slots.push_back({r.keep, d.a, 0, d.next, d.addr});
    if (jumps_anywhere(d.op) && t.kept[i] >= 0)
      slots.push_back({r.keep, static_cast<uint16_t>(t.kept[i]), 0, d.next, d.addr});
    if (t.has(i, kEntry)) entry[d.addr] = first[i];
    Slot s{r.op[d.op], scaled(d), d.b, d.next, d.addr};
    if (d.op == vcode::STACK) s.b = d.a;  // for the report
    // A pair fuses when nothing enters at its second instruction.
    const Decoded* e =
        i + 1 < n && !t.has(i + 1, kLeader) && !t.has(i + 1, kKeepOperand) ? &t.code[i + 1] : nullptr;
    auto pair = [&](const void* routine, uint16_t b) {
      s.routine = routine;
      s.b = b;
      s.next = e->next;
    };
    // A pair whose second instruction would rather go with the third (an
    // index load, a constant operand, LDL LDL) leaves it to that pair.
    auto goes_on = [&] {
      if (i + 2 >= n || t.has(i + 2, kLeader) || t.has(i + 2, kKeepOperand)) return false;
      const uint8_t y = e->op, z = t.code[i + 2].op;
      return (y == vcode::LDL && (z == vcode::DEREF || z == vcode::DREFB) && fuse & kLdlDeref) ||
             (y == vcode::NUM && (z == vcode::ADD || z == vcode::SUB) && fuse & kNumArith);
    };
    if (e) {
      const uint8_t x = d.op, y = e->op;
      const bool alone = !goes_on();
      if (fuse & kLdlLdl && x == vcode::LDL && y == vcode::LDL && alone) pair(r.ldl_ldl, scaled(*e));
      if (fuse & kLdlNum && x == vcode::LDL && y == vcode::NUM && alone) pair(r.ldl_num, e->a);
      if (fuse & kNumArith && x == vcode::NUM && y == vcode::ADD) pair(r.num_add, 0);
      if (fuse & kNumArith && x == vcode::NUM && y == vcode::SUB) pair(r.num_sub, 0);
      if (fuse & kLdgvLdl && x == vcode::LDGV && y == vcode::LDL && alone) pair(r.ldgv_ldl, scaled(*e));
      if (fuse & kAddSavl && x == vcode::ADD && y == vcode::SAVL) pair(r.add_savl, scaled(*e));
      if (fuse & kInclJump && x == vcode::INCL && y == vcode::JUMP) pair(r.incl_jump, d.b);
      if (fuse & kLdlDeref && x == vcode::LDL && y == vcode::DEREF) pair(r.ldl_deref, 0);
      if (fuse & kLdlDeref && x == vcode::LDL && y == vcode::DREFB) pair(r.ldl_drefb, 0);
      if (fuse & kCompareBrf && compares(x) && y == vcode::BRF) {
        pair(r.compare_brf[x - vcode::EQU], 0);
      }
    }
    if (fuse & kJumpEnd && d.op == vcode::JUMP && t.at(d.a) >= 0) {
      uint8_t to = t.code[t.at(d.a)].op;
      // The return runs in the jump's place, with the jump's operand kept.
      if (to == vcode::END) s.routine = r.jump_end;
      if (to == vcode::ENDM) s.routine = r.jump_endm;
    }
    const bool fused = s.next != d.next;
    if (s.routine == r.incl_jump)
      patches.push_back({slots.size(), true, e->a});
    else if (fused && is_jump(e->op))
      patches.push_back({slots.size(), false, e->a});
    else if (!fused && is_jump(d.op) && s.routine != r.jump_end && s.routine != r.jump_endm)
      patches.push_back({slots.size(), false, d.a});
    slots.push_back(s);
    if (fused) {  // the second of the pair keeps a slot of its own, never entered
      ++i;
      first[i] = static_cast<int32_t>(slots.size());
      if (is_jump(e->op)) patches.push_back({slots.size(), false, e->a});
      slots.push_back({r.op[e->op], scaled(*e), e->b, e->next, e->addr});
    }
  }
  // Running off the text: the byte loop meets what lies there.
  first[n] = static_cast<int32_t>(slots.size());
  {
    const Decoded* last = n > 0 ? &t.code[n - 1] : nullptr;
    int32_t k = !last ? 0 : last->next - last->addr > 1 ? last->a : t.kept[n - 1];
    slots.push_back({r.hand_over, static_cast<uint16_t>(k), static_cast<uint16_t>(k >= 0), m.etext, m.etext});
  }
  // Jump targets as slots; a target that starts no instruction hands over.
  for (const Patch& p : patches) {
    const int target = t.at(p.target);
    uint16_t k = static_cast<uint16_t>(target >= 0 ? first[target] : static_cast<int32_t>(slots.size()));
    if (target < 0) slots.push_back({r.hand_over, p.target, 1, p.target, p.target});
    (p.in_next ? slots[p.slot].next : slots[p.slot].a) = k;
  }
  const Slot* pc = slots.data() + (t.at(m.regs.ip) >= 0 ? first[t.at(m.regs.ip)] : first[n]);
  loop(&m, slots.data(), entry.data(), pc);
  __builtin_unreachable();
}

}  // namespace vek::vm
