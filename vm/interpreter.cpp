// The execution loop: direct-threaded dispatch through a table indexed by
// the opcode byte, operands decoded inline, registers in locals. Only the
// checks the instruction set prescribes are made: every address is a 16-bit
// word into a full 64K data space, and the text space beyond Etext holds
// illegal opcodes.
#include "vm/interpreter.h"

#include <cstdint>

#include "vm/core_services.h"
#include "vm/machine.h"
#include "vm/words.h"
#include "vcode/vcode.h"

#ifdef VKX_COUNT_INSTRUCTIONS
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <vector>
#endif

namespace vek::vm {

namespace {

// The dispatch class of an instruction, from its role and operands in
// vcode/instructions.def. O: no operand; W: takes its operand word from the
// text; F0, FW: the same for an instruction that can fault, which records
// its opcode byte for the report; D: a directive, never in a loaded text
// space. A row whose role and operands make no class stops the build here.
#define VKX_CLASS_Exec_None O
#define VKX_CLASS_Exec_N W
#define VKX_CLASS_Exec_NN W
#define VKX_CLASS_Fault_None F0
#define VKX_CLASS_Fault_N FW
#define VKX_CLASS_Directive_N D
#define VKX_CLASS_Directive_NN D
#define VKX_CLASS_Directive_NB D
#define VKX_CLASS_Directive_NNB D
#define VKX_JOIN(a, b) VKX_JOIN_(a, b)
#define VKX_JOIN_(a, b) a##b
// The entry of a row in a table of routines: table##O(name), table##W(name)
// and so on, by its class.
#define VKX_ROW(table, name, role, operands) VKX_JOIN(table, VKX_CLASS_##role##_##operands)(name)

#ifdef VKX_COUNT_INSTRUCTIONS
// Instrumented builds only (the benchmark counts instructions with one).
// With VKX_COUNT_PAIRS set it also lists the most frequent instructions and
// pairs of instructions, for choosing what the engines should do best.
uint64_t executed = 0;
uint64_t pairs[256][256];
uint8_t last_op = 0;
void print_count(Machine&) {
  std::fprintf(stderr, "vkx: %llu instructions\n", static_cast<unsigned long long>(executed));
  if (!std::getenv("VKX_COUNT_PAIRS")) return;
  struct Row {
    uint64_t n;
    int a, b;
  };
  std::vector<Row> ops, twos;
  for (int a = 0; a < 256; ++a) {
    uint64_t sum = 0;
    for (int b = 0; b < 256; ++b) {
      sum += pairs[b][a];
      if (pairs[a][b]) twos.push_back({pairs[a][b], a, b});
    }
    if (sum) ops.push_back({sum, a, -1});
  }
  auto by_count = [](const Row& x, const Row& y) { return x.n > y.n; };
  std::sort(ops.begin(), ops.end(), by_count);
  std::sort(twos.begin(), twos.end(), by_count);
  auto name = [](int op) {
    return vcode::valid(static_cast<uint8_t>(op)) ? vcode::kTable[op & 0x7F].name : "?";
  };
  for (size_t i = 0; i < ops.size() && i < 40; ++i)
    std::fprintf(stderr, "%6.2f%% %s\n", 100.0 * ops[i].n / executed, name(ops[i].a));
  for (size_t i = 0; i < twos.size() && i < 40; ++i)
    std::fprintf(stderr, "%6.2f%% %s %s\n", 100.0 * twos[i].n / executed, name(twos[i].a), name(twos[i].b));
}
#define VKX_COUNT() (++executed, ++pairs[last_op][*ip], last_op = *ip)
#elif defined(VEK_FUZZ)
// The fuzz build: a program that runs out of its budget ends as by HALT.
#define VKX_COUNT()        \
  do {                     \
    if (--m.budget == 0) { \
      SYNC();              \
      m.leave(0);          \
    }                      \
  } while (0)
#else
#define VKX_COUNT() (void)0
#endif

// Arguments as SYS and ICALL pass them: argument i of k is the stack word
// k − i above the top. A procedure reads the arguments of its own
// interface: those its CMAP leaves out arrive as 0, not as what an earlier
// call left.
void gather(Machine& m, unsigned k, unsigned mask, Arg* args) {
  uint8_t* const D = m.data;
  for (unsigned i = 0; i < k; ++i) {
    uint16_t w = get16(D + u16(m.regs.sp + 2 * (k - i)));
    if (mask >> i & 1)
      args[i] = {w, D + w};
    else
      args[i] = {s16(w), nullptr};
  }
  for (unsigned i = k; i < kMaxArgs; ++i) args[i] = {0, nullptr};
}

}  // namespace

uint16_t call_primitive(Machine& m, uint16_t n) {
  if (n >= kPrimitives) m.fault("undefined primitive");
  const Primitive& p = kPrimitiveTable[n];
  Arg args[kMaxArgs];
  gather(m, p.argc, p.mask, args);
  return u16(p.proc(m, args));
}

uint16_t call_interface(Machine& m, uint16_t id) {
  if (id >= kInterfaces || !m.interfaces[id].named) m.fault("bad interface call");
  const Interface& e = m.interfaces[id];
  if (e.argc > kMaxArgs) m.fault("too many arguments in ICALL", e.view());
  Arg args[kMaxArgs];
  gather(m, e.argc, e.mask, args);
  return u16(e.proc(m, args));
}

namespace {

// The plain loop and the loop under a watch (vkdb), which counts the
// instructions if asked and asks the watch before those it marks; compiled
// apart, so that the plain loop pays nothing for the watch.
template <bool kWatched>
void loop(Machine& m, uint16_t kept, Watch* watch) {
  uint8_t* const D = m.data;
  const uint8_t* const T = m.text;
  const uint16_t edata = m.edata;
  const uint8_t* ip = T + m.regs.ip;
  uint16_t sp = m.regs.sp, fp = m.regs.fp, rr = m.regs.rr, self = m.regs.self;
  uint16_t opnd = kept;  // the first operand of the last instruction that had one
  uint8_t cur = 0;       // opcode byte of the instruction that may fault

  // Every instruction enters at op_NAME; the general path enters past the
  // operand fetch, at body_NAME where the routine has one.
#define VKX_ENTRY_O(n) &&op_##n,
#define VKX_ENTRY_W(n) &&op_##n,
#define VKX_ENTRY_F0(n) &&op_##n,
#define VKX_ENTRY_FW(n) &&op_##n,
#define VKX_ENTRY_D(n) &&illegal,
#define VKX_BODY_O(n) &&op_##n,
#define VKX_BODY_W(n) &&body_##n,
#define VKX_BODY_F0(n) &&body_##n,
#define VKX_BODY_FW(n) &&body_##n,
#define VKX_BODY_D(n) &&illegal,
  static const void* const kEntry[vcode::kCount] = {
#define VCODE_OP(name, code, operands, label, role) VKX_ROW(VKX_ENTRY_, name, role, operands)
#include "vcode/instructions.def"
  };
  static const void* const kBody[vcode::kCount] = {
#define VCODE_OP(name, code, operands, label, role) VKX_ROW(VKX_BODY_, name, role, operands)
#include "vcode/instructions.def"
  };
#undef VKX_ENTRY_O
#undef VKX_ENTRY_W
#undef VKX_ENTRY_F0
#undef VKX_ENTRY_FW
#undef VKX_ENTRY_D
#undef VKX_BODY_O
#undef VKX_BODY_W
#undef VKX_BODY_F0
#undef VKX_BODY_FW
#undef VKX_BODY_D

  // Indexed by the whole opcode byte: a byte as the table writes it enters
  // its routine directly; any other byte (a directive, an instruction number
  // above 88, or bit 7 not matching the operands) takes the general path.
  const void* dispatch[256];
  for (int b = 0; b < 256; ++b) {
    const vcode::OpInfo* info = vcode::info(static_cast<uint8_t>(b));
    bool direct = info && info->code == b && !info->directive;
    dispatch[b] = direct ? kEntry[vcode::number(static_cast<uint8_t>(b))] : &&general;
  }
#ifdef VKX_COUNT_INSTRUCTIONS
  m.on_leave(print_count);
#endif

#define NEXT               \
  do {                     \
    VKX_COUNT();           \
    VKX_WATCH();           \
    goto* dispatch[*ip++]; \
  } while (0)
  // The watch learns where each instruction begins (a fault's place) and
  // stops the loop before a marked one, with the registers in m.
  uint8_t const* const stops = kWatched ? watch->stops : nullptr;
  uint64_t* const counts = kWatched ? watch->counts : nullptr;
#define VKX_WATCH()                  \
  if constexpr (kWatched) {          \
    const uint16_t at = u16(ip - T); \
    watch->at = at;                  \
    if (stops[at]) {                 \
      SYNC();                        \
      if (watch->stop(m)) return;    \
    }                                \
    if (counts) ++counts[at];        \
  }
  // The registers go to the machine only where something outside the loop
  // sees them; taking their address would keep them out of CPU registers.
#define SYNC() (m.regs = {u16(ip - T), sp, fp, rr, self}, m.code = {cur, opnd, 0})
#define FAULT(...)        \
  do {                    \
    SYNC();               \
    m.fault(__VA_ARGS__); \
  } while (0)
#define FETCH(v) (v = get16(ip), ip += 2)
#define PUSH(v) (sp = u16(sp - 2), put16(D + sp, (v)))
#define POP(v) (v = get16(D + sp), sp = u16(sp + 2))
#define TOP get16(D + sp)
#define SET_TOP(v) put16(D + sp, (v))
#define JUMP_TO(a) (ip = T + (a))
  // Word accesses at an odd address reach the word at the even one below.
#define LOAD(a) get16(D + (u16(a) & 0xFFFE))
#define STORE_AT(a, v) put16(D + (u16(a) & 0xFFFE), (v))
  // a b -> a op b
#define BINARY(expr)    \
  do {                  \
    uint16_t b, a;      \
    POP(b);             \
    a = TOP;            \
    SET_TOP(u16(expr)); \
    NEXT;               \
  } while (0)
  // The divisor is tested before anything moves, so that a fault report
  // shows both operands still on the stack.
#define DIVIDE(expr)                     \
  do {                                   \
    uint16_t b = TOP, a;                 \
    if (b == 0) FAULT("divide by zero"); \
    sp = u16(sp + 2);                    \
    a = TOP;                             \
    SET_TOP(u16(expr));                  \
    NEXT;                                \
  } while (0)
  // Entries of an instruction with an operand, and of one that can fault
  // (without and with an operand).
#define OPERAND(n)      \
  op_##n : FETCH(opnd); \
  body_##n:
#define FAULTING(n)        \
  op_##n : cur = vcode::n; \
  body_##n:
#define FAULTING_OPERAND(n)                      \
  op_##n : cur = vcode::n | vcode::kHasOperands; \
  FETCH(opnd);                                   \
  body_##n:

  VKX_COUNT();
  // Under a watch the instruction the run resumes at goes without asking:
  // the watch stopped before it.
  if constexpr (kWatched) {
    watch->at = u16(ip - T);
    if (counts) ++counts[watch->at];
  }
  goto* dispatch[*ip++];

general : {
  uint8_t b = ip[-1];
  if (b & vcode::kHasOperands) FETCH(opnd);
  if (!vcode::valid(b)) goto illegal;
  cur = b;
  goto* kBody[vcode::number(b)];
}
illegal:
  cur = 0;
  FAULT("illegal opcode");

op_GLUE:
  NEXT;
  // Procedure entry checks the stack as STACK does: a procedure without
  // locals has no STACK, and deep recursion would run into the globals.
op_HDR:
  PUSH(fp >> 1);
  fp = sp;
  if (sp < edata) {
    cur = vcode::HDR;
    FAULT("stack overflow");
  }
  NEXT;
op_END : {
  uint16_t t;
  POP(t);
  fp = u16(t << 1);
  POP(t);
  JUMP_TO(t);
  NEXT;
}
op_MHDR:
  PUSH(fp >> 1);
  fp = sp;
  PUSH(self);
  self = get16(D + u16(fp + 4));
  if (sp < edata) {
    cur = vcode::MHDR;
    FAULT("stack overflow");
  }
  NEXT;
op_ENDM : {
  uint16_t t;
  POP(self);
  POP(t);
  fp = u16(t << 1);
  POP(t);
  JUMP_TO(t);
  NEXT;
}
op_POP:
  POP(rr);
  NEXT;
op_DUP : {
  uint16_t t = TOP;
  PUSH(t);
  NEXT;
}
op_SWAP : {
  uint16_t b = TOP, a = get16(D + u16(sp + 2));
  SET_TOP(a);
  put16(D + u16(sp + 2), b);
  NEXT;
}
  FAULTING_OPERAND(STACK)
  sp = u16(sp - 2u * opnd);
  if (sp < edata) FAULT("stack overflow");
  NEXT;
  OPERAND(CLEAN)
  sp = u16(sp + 2u * opnd);
  PUSH(rr);
  NEXT;
op_NEG:
  SET_TOP(u16(-TOP));
  NEXT;
op_LNOT:
  SET_TOP(truth(TOP == 0));
  NEXT;
op_BNOT:
  SET_TOP(u16(~TOP));
  NEXT;
#define VKX_OPERATOR(name, expr) op_##name : BINARY(expr);
  VKX_OPERATORS(VKX_OPERATOR)
#undef VKX_OPERATOR
  FAULTING(DIV)
  // In 32 bits, so that −32768 / −1 gives 32768, which is −32768 as a word.
  DIVIDE(int32_t{s16(a)} / s16(b));
  FAULTING(UDIV)
  DIVIDE(a / b);
  FAULTING(MOD)
  DIVIDE(a % b);
  OPERAND(LDG)
  PUSH(LOAD(opnd));
  NEXT;
  OPERAND(LDGV)
  PUSH(opnd);
  NEXT;
  OPERAND(LDLAB)
  PUSH(opnd);
  NEXT;
  OPERAND(NUM)
  PUSH(opnd);
  NEXT;
  OPERAND(LDL)
  PUSH(get16(D + u16(fp - 2u * opnd)));
  NEXT;
  OPERAND(LDLV)
  PUSH(u16(fp - 2u * opnd));
  NEXT;
  OPERAND(LDI)
  PUSH(LOAD(self + 2u * opnd));
  NEXT;
  OPERAND(LDIV)
  PUSH(u16(self + 2u * opnd));
  NEXT;
op_SELF:
  PUSH(self);
  NEXT;
op_DEREF : {
  uint16_t b;
  POP(b);
  SET_TOP(LOAD(TOP + 2u * b));
  NEXT;
}
op_DREFB : {
  uint16_t b;
  POP(b);
  SET_TOP(D[u16(TOP + b)]);
  NEXT;
}
  OPERAND(SAVG) {
    uint16_t t;
    POP(t);
    STORE_AT(opnd, t);
    NEXT;
  }
  OPERAND(SAVL) {
    uint16_t t;
    POP(t);
    put16(D + u16(fp - 2u * opnd), t);
    NEXT;
  }
  OPERAND(SAVI) {
    uint16_t t;
    POP(t);
    STORE_AT(self + 2u * opnd, t);
    NEXT;
  }
op_STORE : {
  uint16_t a, b;
  POP(b);
  POP(a);
  STORE_AT(a, b);
  NEXT;
}
op_STORB : {
  uint16_t a, b;
  POP(b);
  POP(a);
  D[a] = static_cast<uint8_t>(b);
  NEXT;
}
  OPERAND(BRF) {
    uint16_t t;
    POP(t);
    if (t == 0) JUMP_TO(opnd);
    NEXT;
  }
  OPERAND(BRT) {
    uint16_t t;
    POP(t);
    if (t != 0) JUMP_TO(opnd);
    NEXT;
  }
  OPERAND(NBRF)
  if (TOP == 0) JUMP_TO(opnd);
  NEXT;
  OPERAND(NBRT)
  if (TOP != 0) JUMP_TO(opnd);
  NEXT;
  OPERAND(JUMP)
  JUMP_TO(opnd);
  NEXT;
  OPERAND(UNEXT) {
    uint16_t a, b;
    POP(b);
    POP(a);
    if (s16(a) >= s16(b)) JUMP_TO(opnd);
    NEXT;
  }
  OPERAND(DNEXT) {
    uint16_t a, b;
    POP(b);
    POP(a);
    if (s16(a) <= s16(b)) JUMP_TO(opnd);
    NEXT;
  }
  OPERAND(HALT)
  SYNC();
  m.leave(opnd);
  OPERAND(CALL)
  PUSH(u16(ip - T));
  JUMP_TO(opnd);
  NEXT;
op_CALR : {
  uint16_t p = TOP;
  SET_TOP(u16(ip - T));
  JUMP_TO(p);
  NEXT;
}
  FAULTING_OPERAND(CALX)
  FAULT("call to external procedure");
  FAULTING_OPERAND(SYS)
  SYNC();
  rr = call_primitive(m, opnd);
  NEXT;
  FAULTING_OPERAND(ICALL)
  SYNC();
  rr = call_interface(m, opnd);
  NEXT;
  FAULTING_OPERAND(ICALX)
  FAULT("call to external interface");
  OPERAND(LINE)
  NEXT;
  OPERAND(INCG) {
    uint16_t d;
    FETCH(d);
    STORE_AT(opnd, u16(LOAD(opnd) + d));
    NEXT;
  }
  OPERAND(INCI) {
    uint16_t d, a = u16(self + 2u * opnd);
    FETCH(d);
    STORE_AT(a, u16(LOAD(a) + d));
    NEXT;
  }
  OPERAND(INCL) {
    uint16_t d, a = u16(fp - 2u * opnd);
    FETCH(d);
    put16(D + a, u16(get16(D + a) + d));
    NEXT;
  }

#undef NEXT
#undef VKX_WATCH
#undef FAULT
#undef SYNC
#undef FETCH
#undef PUSH
#undef POP
#undef TOP
#undef SET_TOP
#undef JUMP_TO
#undef LOAD
#undef STORE_AT
#undef BINARY
#undef DIVIDE
#undef FAULTING
#undef FAULTING_OPERAND
#undef OPERAND
}

}  // namespace

void interpret(Machine& m, uint16_t kept) {
  loop<false>(m, kept, nullptr);
  __builtin_unreachable();  // every way out of the plain loop ends the run
}

void interpret(Machine& m, Watch& watch) { loop<true>(m, m.code.a, &watch); }

}  // namespace vek::vm
