// The interpreter: instruction meanings, procedures and methods, run-time
// faults with their reports.
#include <gtest/gtest.h>

#include "vm/test/program.h"

namespace vkx_test {
namespace {

TEST(Interpreter, Operators) {
  constexpr int kUnary = 0x10000;  // no second operand
  struct Case {
    Op op;
    int a, b, expect;
  } cases[] = {
      {MUL, 300, 300, 24464},
      {UMUL, -2, 3, -6},
      {DIV, -7, 2, -3},
      {DIV, 7, -2, -3},
      {DIV, -32768, -1, -32768},
      {UDIV, -7, 2, 32764},
      {MOD, -1, 10, 5},
      {MOD, 7, -1, 7},
      {ADD, 32767, 1, -32768},
      {SUB, -32768, 1, 32767},
      {BAND, 0x0F0F, 0x00FF, 0x0F},
      {BOR, 0x0F0F, 0x00FF, 0x0FFF},
      {BXOR, 0x0F0F, 0x00FF, 0x0FF0},
      {BSHL, 1, 15, -32768},
      {BSHL, 1, 16, 0},
      {BSHL, 3, 0x0101, 6},
      {BSHL, 1, -1, 0},
      {BSHR, -1, 15, 1},
      {BSHR, -1, 1, 32767},
      {BSHR, -32768, 16, 0},
      {EQU, 5, 5, -1},
      {EQU, 5, 6, 0},
      {NEQU, 5, 6, -1},
      {NEQU, 5, 5, 0},
      {LESS, -1, 1, -1},
      {ULESS, -1, 1, 0},
      {GRTR, 1, -1, -1},
      {UGRTR, 1, -1, 0},
      {LTEQ, 2, 2, -1},
      {LTEQ, 3, 2, 0},
      {GTEQ, -3, 2, 0},
      {UGTEQ, -3, 2, -1},
      {ULTEQ, 2, 2, -1},
      {ULTEQ, -1, 2, 0},
      {NORM, 100, 3, 106},
      {NORMB, 100, 3, 103},
      {NEG, 5, kUnary, -5},
      {NEG, -32768, kUnary, -32768},
      {LNOT, 0, kUnary, -1},
      {LNOT, 7, kUnary, 0},
      {BNOT, 0, kUnary, -1},
      {BNOT, 0xFF, kUnary, -256},
  };
  Program p;
  std::vector<int> expected;
  for (const Case& c : cases) {
    p.num(c.a);
    if (c.b != kUnary) p.num(c.b);
    p.op(c.op).out();
    expected.push_back(c.expect);
  }
  p.halt();
  EXPECT_EQ(run_words(p), expected);
}

TEST(Interpreter, DivisionByADivisorFromMemory) {
  // The same divisions with the divisor loaded, not a constant of the code.
  struct Case {
    Op op;
    int a, b, expect;
  } cases[] = {
      {UDIV, -1, 10, 6553}, {MOD, -1, 10, 5},      {UDIV, 12345, 16, 771},    {MOD, 12345, 16, 9},
      {UDIV, 1000, 7, 142}, {MOD, 1000, 7, 6},     {UDIV, 9, 10, 0},          {MOD, 10, 10, 0},
      {DIV, -7, 10, 0},     {DIV, -70, 10, -7},    {DIV, -32768, -1, -32768}, {UDIV, -2, -1, 0},
      {MOD, -2, -1, -2},    {UDIV, -16, 16, 4095},
  };
  Program p;
  uint16_t divisor = p.vec(1);
  std::vector<int> expected;
  for (const Case& c : cases) {
    p.num(c.b).op(SAVG, divisor).num(c.a).op(LDG, divisor).op(c.op).out();
    expected.push_back(c.expect);
  }
  p.halt();
  EXPECT_EQ(run_words(p), expected);
}

TEST(Interpreter, StackWordsAndTheResultRegister) {
  Program p;
  p.num(1).num(2).op(SWAP).out().out();                                    // 1 2
  p.num(3).op(DUP).out().out();                                            // 3 3
  p.num(42).op(POP).num(7).op(CLEAN, 0).out().out();                       // RR pushed over 7: 42 7
  p.num(43).op(POP).num(8).op(CLEAN, 0).op(POP).op(CLEAN, 0).out().out();  // unchanged: 43 8
  p.num(1).num(2).num(3).num(99).op(POP).op(CLEAN, 2).out().out();         // 99 1
  p.halt();
  EXPECT_EQ(run_words(p), (std::vector<int>{1, 2, 3, 3, 42, 7, 43, 8, 99, 1}));
}

TEST(Interpreter, ConditionalJumps) {
  // Below the tested words lies a 7; the output is 2 when the jump was
  // taken, else 1, followed by the words left on the stack.
  struct Case {
    Op op;
    std::vector<int> operands;
    std::vector<int> expect;
  } cases[] = {
      {BRF, {0}, {2, 7}},      {BRF, {5}, {1, 7}},      {BRT, {0}, {1, 7}},       {BRT, {-1}, {2, 7}},
      {NBRF, {0}, {2, 0, 7}},  {NBRF, {5}, {1, 5, 7}},  {NBRT, {0}, {1, 0, 7}},   {NBRT, {5}, {2, 5, 7}},
      {UNEXT, {3, 3}, {2, 7}}, {UNEXT, {2, 3}, {1, 7}}, {UNEXT, {-1, 1}, {1, 7}}, {UNEXT, {1, -1}, {2, 7}},
      {DNEXT, {3, 3}, {2, 7}}, {DNEXT, {4, 3}, {1, 7}}, {DNEXT, {-1, 1}, {2, 7}}, {DNEXT, {1, -1}, {1, 7}},
  };
  Program p;
  std::vector<int> expected;
  for (const Case& c : cases) {
    uint16_t taken = p.label(), join = p.label();
    p.num(7);
    for (int v : c.operands) p.num(v);
    p.op(c.op, taken).num(1).op(JUMP, join).op(CLAB, taken).num(2).op(CLAB, join);
    for (size_t i = 0; i < c.expect.size(); ++i) p.out();
    expected.insert(expected.end(), c.expect.begin(), c.expect.end());
  }
  p.halt();
  EXPECT_EQ(run_words(p), expected);
}

TEST(Interpreter, CountingLoops) {
  Program p;
  uint16_t i = p.vec(1), up = p.label(), down = p.label(), up_done = p.label(), down_done = p.label();
  p.op(CLAB, up).op(LDG, i).num(3).op(UNEXT, up_done);  // for i = 0 to 2
  p.op(LDG, i).out().op(INCG, i, 1).op(JUMP, up).op(CLAB, up_done);
  p.op(CLAB, down).op(LDG, i).num(0).op(DNEXT, down_done);  // for i = 3 down to 1
  p.op(LDG, i).out().op(INCG, i, -1).op(JUMP, down).op(CLAB, down_done);
  p.halt();
  EXPECT_EQ(run_words(p), (std::vector<int>{0, 1, 2, 3, 2, 1}));
}

TEST(Interpreter, WordAccessesAtOddAddressesReachTheEvenWord) {
  Program p;
  // Data: 0, the scratch word at 2, then w at 4 and 6.
  uint16_t w = p.label(), odd = p.label(), method = p.label(), after = p.label();
  p.b.op(DLAB, w).op(DATA, 0x1234).op(DATA, 0x5678);
  // A code label at text address 5 serves as an odd data address.
  p.op(GLUE).op(GLUE).op(GLUE).op(GLUE).op(GLUE).op(CLAB, odd);
  p.op(LDG, odd).out();
  p.num(0x1111).op(SAVG, odd).push(Val::addr(w)).num(0).op(DEREF).out();
  p.op(INCG, odd, 1).op(LDG, w).out();
  p.num(5).num(0).op(DREFB).out();
  p.num(5).num(0x22).op(STORB).op(LDG, w).out();
  p.num(5).num(0).op(DEREF).out();
  p.num(5).num(0x3333).op(STORE).op(LDG, w).out();
  p.num(5).op(CALL, method).op(CLEAN, 1).op(POP).op(LDG, w).out();
  p.num(4).num(0).op(DREFB).out().num(4).num(1).op(DREFB).out();
  p.op(JUMP, after);
  // A method whose receiver is the odd address 5.
  p.op(CLAB, method).op(MHDR).op(LDI, 0).out();
  p.num(0x4444).op(SAVI, 0).op(INCI, 0, 1).op(LDI, 0).out().op(LDI, 1).out().op(ENDM);
  p.op(CLAB, after).halt();
  EXPECT_EQ(run_words(p), (std::vector<int>{0x1234, 0x1111, 0x1112, 0x11, 0x2212, 0x2212, 0x3333, 0x3333,
                                            0x4445, 0x5678, 0x4445, 0x45, 0x44}));
}

TEST(Interpreter, ProceduresFramesAndResults) {
  Program p;
  uint16_t sub = p.label(), fact = p.label(), base = p.label(), main = p.label();
  p.op(JUMP, main);  // 0..2
  // sub(a, b): a local t := a − b; t += 100; the result is t. It also
  // writes its saved FP (a word index) and its return address.
  p.op(CLAB, sub).op(HDR).op(HINT, 2).op(STACK, 1);
  p.op(LDL, 0).out().op(LDL, -1).out();
  p.op(LDL, -3).op(LDL, -2).op(SUB).op(SAVL, 1).op(INCL, 1, 100);
  p.op(LDLV, 1).num(0).op(DEREF).op(POP).op(STACK, -1).op(END);
  // fact(n), recursive.
  p.op(CLAB, fact).op(HDR).op(HINT, 1).op(LDL, -2).num(1).op(GRTR).op(BRF, base);
  p.op(LDL, -2).op(LDL, -2).num(1).op(SUB).op(CALL, fact).op(CLEAN, 1).op(MUL).op(POP).op(END);
  p.op(CLAB, base).num(1).op(POP).op(END);
  uint16_t ret1 = p.label(), ret2 = p.label();
  p.op(CLAB, main);
  p.num(10).num(3).op(CALL, sub).op(CLAB, ret1).op(CLEAN, 2).out().op(LDLAB, ret1).out();
  p.num(10).num(3).op(LDLAB, sub).op(CALR).op(CLAB, ret2).op(CLEAN, 2).out().op(LDLAB, ret2).out();
  p.num(7).op(CALL, fact).op(CLEAN, 1).out();
  p.halt();
  RunResult r = run(p.bytes());
  EXPECT_EQ(r.err, "");
  std::vector<int> w = words(r.out);
  ASSERT_EQ(w.size(), 9u);
  // sub sees the caller's FP as a word index and its return address.
  EXPECT_EQ(w[0], 31744);
  EXPECT_EQ(w[1], w[3]);
  EXPECT_EQ(w[2], 107);
  EXPECT_EQ(w[4], 31744);
  EXPECT_EQ(w[5], w[7]);
  EXPECT_EQ(w[6], 107);
  EXPECT_EQ(w[8], 5040);
}

TEST(Interpreter, MethodsAndSelf) {
  Program p;
  uint16_t obj = p.label(), obj2 = p.label(), m = p.label(), n = p.label(), main = p.label();
  p.b.op(DLAB, obj).op(DATA, 5).op(DATA, 6).op(DLAB, obj2).op(DATA, 0);  // obj at 4, obj2 at 8
  p.op(JUMP, main);
  // m(x) on obj: a local := x + obj[1]; obj[0] := it; obj[1] += 5;
  // the result is obj[0] + obj[1].
  p.op(CLAB, m).op(MHDR).op(HINT, 2).op(STACK, 1);
  p.op(LDL, -3).op(LDI, 1).op(ADD).op(SAVL, 2).op(LDL, 2).op(SAVI, 0).op(INCI, 1, 5);
  p.op(LDI, 0).op(LDI, 1).op(ADD).op(POP).op(STACK, -1).op(ENDM);
  // n() on obj2 sends m to obj, then answers its own SELF and LDIV 1.
  p.op(CLAB, n).op(MHDR).op(HINT, 1).num(1).push(Val::addr(obj)).op(CALL, m).op(CLEAN, 2);
  p.op(POP).op(SELF).op(LDIV, 1).op(ADD).op(POP).op(ENDM);
  p.op(CLAB, main);
  p.num(4).push(Val::addr(obj)).op(CALL, m).op(CLEAN, 2).out().op(SELF).out();
  p.op(LDG, obj).out();
  p.push(Val::addr(obj2)).op(CALL, n).op(CLEAN, 1).out().op(SELF).out();
  p.halt();
  EXPECT_EQ(run_words(p), (std::vector<int>{21, 0, 10, 8 + 10, 0}));
}

TEST(Interpreter, RunFaultsReportRegistersAndCode) {
  auto init = [] { return Builder().op(INIT, 7, 0); };
  struct Case {
    const char* name;
    Builder b;
    std::string report;
  } cases[] = {
      {"opcode 0x59", init().byte(0x59),
       "illegal opcode\nIP=1, SP=63488, FP=63488, RR=0, SELF=0\nEtext=1, Edata=0\n"},
      {"opcode 0xD9 and its operand", init().byte(0xD9).word(1),
       "illegal opcode\nIP=3, SP=63488, FP=63488, RR=0, SELF=0\nEtext=3, Edata=0\n"},
      {"CLAB reached inside an operand", init().op(NUM, 5).op(CALR).op(NUM, 0x82).op(HALT, 0),
       "illegal opcode\nIP=8, SP=63486, FP=63488, RR=0, SELF=0\nEtext=10, Edata=0\n"},
      {"running past Etext", init().op(NUM, 1),
       "illegal opcode\nIP=4, SP=63486, FP=63488, RR=0, SELF=0\nEtext=3, Edata=0\n"},
      {"DIV by 0", init().op(NUM, 5).op(NUM, 0).op(DIV),
       "divide by zero\nIP=7, SP=63484, FP=63488, RR=0, SELF=0\nEtext=7, Edata=0\nCode: DIV\n"},
      {"UDIV by 0", init().op(NUM, 5).op(NUM, 0).op(UDIV),
       "divide by zero\nIP=7, SP=63484, FP=63488, RR=0, SELF=0\nEtext=7, Edata=0\nCode: UDIV\n"},
      {"MOD by 0", init().op(NUM, 5).op(NUM, 0).op(MOD),
       "divide by zero\nIP=7, SP=63484, FP=63488, RR=0, SELF=0\nEtext=7, Edata=0\nCode: MOD\n"},
      {"DIV with an operand word", init().op(NUM, 1).op(NUM, 0).byte(0x96).word(5),
       "divide by zero\nIP=9, SP=63484, FP=63488, RR=0, SELF=0\nEtext=9, Edata=0\n"
       "Code: DIV 5 (5)\n"},
      {"STACK below Edata", init().op(DATA, 0).op(STACK, 31743).op(STACK, 1),
       "stack overflow\nIP=6, SP=0, FP=63488, RR=0, SELF=0\nEtext=6, Edata=2\n"
       "Code: STACK 1 (1)\n"},
      {"SYS 17", init().op(SYS, 17),
       "undefined primitive\nIP=3, SP=63488, FP=63488, RR=0, SELF=0\nEtext=3, Edata=0\n"
       "Code: SYS 17 (17)\n"},
      {"SYS -1", init().op(SYS, 0xFFFF),
       "undefined primitive\nIP=3, SP=63488, FP=63488, RR=0, SELF=0\nEtext=3, Edata=0\n"
       "Code: SYS -1 (65535)\n"},
      {"ICALL of an unbound ID", init().op(ICALL, 5),
       "bad interface call\nIP=3, SP=63488, FP=63488, RR=0, SELF=0\nEtext=3, Edata=0\n"
       "Code: ICALL 5 (5)\n"},
      {"ICALL 300", init().op(ICALL, 300),
       "bad interface call\nIP=3, SP=63488, FP=63488, RR=0, SELF=0\nEtext=3, Edata=0\n"
       "Code: ICALL 300 (300)\n"},
      {"ICALL of 17 arguments", init().name(IPROC, 1, "vek_bpw").op(CMAP, 17, 0).op(ICALL, 1),
       "too many arguments in ICALL: vek_bpw\nIP=3, SP=63488, FP=63488, RR=0, SELF=0\n"
       "Etext=3, Edata=0\nCode: ICALL 1 (1)\n"},
      {"CALX", init().op(CALX, 3),
       "call to external procedure\nIP=3, SP=63488, FP=63488, RR=0, SELF=0\nEtext=3, Edata=0\n"
       "Code: CALX 3 (3)\n"},
      {"ICALX", init().op(ICALX, 0xFFFE),
       "call to external interface\nIP=3, SP=63488, FP=63488, RR=0, SELF=0\nEtext=3, Edata=0\n"
       "Code: ICALX -2 (65534)\n"},
      // Receiver 7; a fault in the method shows FP, SELF and a negative RR.
      {"fault inside a method",
       init()
           .op(NUM, 7)
           .op(CALL, 1)
           .op(CLAB, 1)
           .op(MHDR)
           .op(NUM, 0xFFFB)
           .op(POP)
           .op(NUM, 1)
           .op(NUM, 0)
           .op(MOD),
       "divide by zero\nIP=18, SP=63476, FP=63482, RR=-5, SELF=7\nEtext=18, Edata=0\n"
       "Code: MOD\n"},
  };
  for (Case& c : cases) {
    SCOPED_TRACE(c.name);
    RunResult r = run(c.b.bytes());
    EXPECT_EQ(r.err, "VKX core fault: " + c.report);
    EXPECT_EQ(r.status, 2);
  }
}

TEST(Interpreter, StackChecksOnlyAgainstEdata) {
  // SP may sink to Edata exactly; a wrap-around above it is no overflow.
  Program p;  // Edata 4
  p.op(STACK, 31742).op(STACK, -31742).op(STACK, 32767).op(STACK, -32767).num(5).out().halt();
  EXPECT_EQ(run_words(p), std::vector<int>{5});
}

// A procedure without locals has no STACK: its entry checks the stack, so
// that deep recursion faults instead of overwriting the globals (here a
// guard word right below Edata) and going on as if nothing happened.
TEST(Interpreter, DeepRecursionFaultsAtProcedureEntry) {
  for (Op entry : {HDR, MHDR}) {
    SCOPED_TRACE(name(entry));
    Program p;
    uint16_t globals = p.vec(30000), guard = p.vec(1), rec = p.label(), done = p.label(), main = p.label();
    (void)globals;
    p.op(JUMP, main);
    // rec(n) (a method when entered by MHDR, with receiver 0): rec(n − 1)
    // until n is 0.
    int argument = entry == HDR ? -2 : -3;
    p.op(CLAB, rec).op(entry).op(LDL, argument).op(BRF, done);
    p.op(LDL, argument).num(1).op(SUB);
    if (entry == MHDR) p.num(0);
    p.op(CALL, rec).op(CLEAN, entry == HDR ? 1 : 2);
    p.op(CLAB, done).num(0).op(POP).op(entry == HDR ? END : ENDM);
    p.op(CLAB, main).num(0x5A5A).op(SAVG, guard).num(2000);
    if (entry == MHDR) p.num(0);
    p.op(CALL, rec).op(CLEAN, entry == HDR ? 1 : 2).op(LDG, guard).out().halt();
    RunResult r = run(p.bytes());
    EXPECT_EQ(r.out, "");
    EXPECT_EQ(r.status, 2);
    EXPECT_EQ(r.err, entry == HDR ? "VKX core fault: stack overflow\nIP=4, SP=60002, FP=60002, RR=0, SELF=0\n"
                                    "Etext=71, Edata=60006\nCode: HDR\n"
                                  : "VKX core fault: stack overflow\nIP=4, SP=59998, FP=60000, RR=0, SELF=0\n"
                                    "Etext=77, Edata=60006\nCode: MHDR\n");
  }
}

TEST(Interpreter, HaltEndsWithTheLowByteOfItsOperand) {
  for (auto [code, status] : {std::pair{3, 3}, {300, 44}, {-1, 255}, {0, 0}}) {
    RunResult r = run(Program().halt(code).bytes());
    EXPECT_EQ(r.status, status) << code;
    EXPECT_EQ(r.err, "");
  }
}

TEST(Interpreter, SysAndIcallLeaveTheStackAndSetRr) {
  Program p;
  p.num(123).num(9).op(POP).num(0).op(SYS, 0).op(CLEAN, 1).out();  // SYS 0: RR 0
  p.num(0).op(SYS, 1).op(CLEAN, 1).out().out();                    // 2, then the 123 below
  p.halt();
  EXPECT_EQ(run_words(p), (std::vector<int>{0, 2, 123}));
}

TEST(Interpreter, IcallArgumentsByMask) {
  Program p;
  uint16_t cvalist = p.bind("vek_cvalist", 4, 12);
  uint16_t unmarked = p.bind("vek_memfill", 3, 0);
  uint16_t src = p.vec(2), dest = p.label();
  p.b.op(DLAB, dest).op(DATA, 0x1111).op(DATA, 0x2222);
  // n = −2 arrives sign-extended: two words copied from dest back to src.
  p.icall(cvalist, {-2, 0, Val::addr(src), Val::addr(dest)}).out().print(src, 4);
  // An address the CMAP does not mark is taken as an address all the same.
  p.icall(unmarked, {Val::addr(src), 'q', 3}).out().print(src, 4);
  p.halt();
  RunResult r = run(p.bytes());
  EXPECT_EQ(r.err, "");
  EXPECT_EQ(r.out, std::string("\0\0\x11\x11\x22\x22\0\0qqq\x22", 12));
}

TEST(Interpreter, IcallArgumentsTheCmapLeavesOutAreZero) {
  // The first call of a run, to vek_write with a CMAP of one argument: the
  // handle, buffer and count it does not get are 0, so it writes nothing
  // (a fuzzer's input; before, the procedure read arguments never set).
  const std::string first(
      "\xCD\x07\x00\xC1\x00\xD3\x0A\x00\x09\x00vek_write"
      "\xD5\x01\x00\x00\x00\xCA\x0A\x00",
      27);
  RunResult r = run(first);
  EXPECT_EQ(r.status, 2);
  EXPECT_EQ(r.out, "");
  EXPECT_EQ(r.err.substr(0, 31), "VKX core fault: illegal opcode\n") << r.err;

  // A later call with fewer arguments does not take those of the one before.
  Program p;
  uint16_t fill = p.bind("vek_memfill", 3, 1), fill_one = p.bind("vek_memfill", 1, 1);
  uint16_t a = p.vec(2), b = p.vec(2);
  p.icall(fill, {Val::addr(a), 'q', 3}).out().icall(fill_one, {Val::addr(b)}).out();
  p.print(a, 4).print(b, 4).halt();
  RunResult q = run(p.bytes());
  EXPECT_EQ(q.err, "");
  EXPECT_EQ(q.out, std::string("\0\0\0\0qqq\0\0\0\0\0", 12));
}

TEST(Interpreter, OpcodeBitSevenDecidesTheOperand) {
  // 0x32 is NUM without an operand word: it pushes the operand kept from
  // NUM 7. 0x9A is ADD followed by an operand word, which it ignores.
  Program p;
  p.num(7).b.byte(0x32).byte(0x9A).word(0x1234);
  p.out().halt();
  EXPECT_EQ(run_words(p), std::vector<int>{14});
}

}  // namespace
}  // namespace vkx_test
