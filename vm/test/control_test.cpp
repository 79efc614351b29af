// Control that leaves the beaten track: returns to other places, jumps
// into the middle of an instruction, a frame word or SP changed behind the
// machine's back. The JIT hands such runs over to the interpreter or
// dispatches them; both engines must give what the interpreter gives (the
// suite runs once per engine).
#include <gtest/gtest.h>

#include "vm/test/program.h"

namespace vkx_test {
namespace {

// NUM 0x32 at L: the byte at L + 1 is 0x32, NUM without its operand word,
// which pushes the operand the last instruction with one left behind; the
// byte after it is a GLUE. The program writes what it pushed.
void misaligned_target(Program& p, uint16_t l) { p.op(CLAB, l).num(0x32).op(GLUE).out(); }

TEST(Control, JumpIntoAnOperandPushesTheKeptOperand) {
  {  // The operand of the instruction just before CALR.
    Program p;
    uint16_t l = p.label(), main = p.label();
    p.op(JUMP, main);
    misaligned_target(p, l);
    p.halt();
    p.op(CLAB, main).op(LDLAB, l).num(1).op(ADD).op(CALR);
    EXPECT_EQ(run_words(p), std::vector<int>{1});
  }
  for (bool jumped : {true, false}) {  // two ways into the block of the CALR
    SCOPED_TRACE(jumped);
    Program p;
    uint16_t l = p.label(), main = p.label(), other = p.label(), b = p.label();
    p.op(JUMP, main);
    misaligned_target(p, l);
    p.op(LDLAB, b).out().halt();
    p.op(CLAB, main).op(LDLAB, l).num(1).op(ADD).num(jumped ? 1 : 0).op(BRF, other);
    p.num(11).op(POP).op(JUMP, b);  // keeps b's address
    p.op(CLAB, other).num(22).op(POP);
    p.op(CLAB, b).op(CALR);
    std::vector<int> w = run_words(p);
    ASSERT_EQ(w.size(), 2u);
    EXPECT_EQ(w[0], jumped ? w[1] : 22);
  }
  {  // Kept across a return: the callee's last operand.
    Program p;
    uint16_t l = p.label(), main = p.label(), f = p.label();
    p.op(JUMP, main);
    misaligned_target(p, l);
    p.halt();
    p.op(CLAB, f).op(HDR).num(33).op(POP).op(END);
    p.op(CLAB, main).op(LDLAB, l).num(1).op(ADD).op(CALL, f).op(CALR);
    EXPECT_EQ(run_words(p), std::vector<int>{33});
  }
}

TEST(Control, ReturnsGoWhereTheStackSays) {
  // f replaces its return address: with a label, with an address inside a
  // run of instructions, and with one inside an instruction.
  for (int offset : {0, 3, 4}) {
    SCOPED_TRACE(offset);
    Program p;
    uint16_t f = p.label(), other = p.label(), main = p.label();
    p.op(JUMP, main);
    p.op(CLAB, f).op(HDR).op(LDLAB, other).num(offset).op(ADD).op(SAVL, -1).num(5).op(POP).op(END);
    p.op(CLAB, other).num(99).num(77).out().out().halt();  // +3: NUM 77; +4: inside it
    p.op(CLAB, main).op(CALL, f).op(CLEAN, 0).out().halt();
    RunResult r = run(p.bytes());
    if (offset == 4) {
      // 0x4D, the low byte of 77: INIT without its operand bit, a directive.
      EXPECT_EQ(r.err.substr(0, 31), "VKX core fault: illegal opcode\n");
      EXPECT_EQ(r.status, 2);
      continue;
    }
    EXPECT_EQ(r.err, "");
    // Past the NUM 99 the second word written is the one below the stack.
    EXPECT_EQ(words(r.out), offset == 0 ? (std::vector<int>{77, 99}) : (std::vector<int>{77, 0}));
  }
}

TEST(Control, AChangedFrameWordIsTheCallersFp) {
  Program p;
  uint16_t f = p.label(), main = p.label();
  p.op(JUMP, main);
  p.op(CLAB, f).op(HDR).num(100).op(SAVL, 0).num(0).op(POP).op(END);
  p.op(CLAB, main).op(CALL, f).op(CLEAN, 0).op(POP).op(LDLV, 0).out().op(LDLV, -3).out().halt();
  EXPECT_EQ(run_words(p), (std::vector<int>{200, 206}));
}

TEST(Control, ProceduresFromATableOfAddresses) {
  Program p;
  uint16_t f = p.label(), g = p.label(), table = p.label(), main = p.label();
  p.b.op(DLAB, table).op(CREF, f).op(CREF, g);
  p.op(JUMP, main);
  p.op(CLAB, f).op(HDR).num(9).op(POP).op(END);
  p.op(CLAB, g).op(MHDR).op(SELF).op(POP).op(ENDM);
  p.op(CLAB, main).op(LDG, table).op(CALR).op(CLEAN, 0).out();
  p.num(1234).push(Val::addr(table)).num(1).op(DEREF).op(CALR).op(CLEAN, 1).out().halt();
  EXPECT_EQ(run_words(p), (std::vector<int>{9, 1234}));
}

TEST(Control, PushesWrapAroundTheAddressSpace) {
  // 0, 1, ... 31800 pushed from SP 63488 down through address 0 (over the
  // program's own data) to the top of the address space, then a call.
  Program p;
  uint16_t loop = p.label(), f = p.label(), main = p.label();
  p.op(JUMP, main);
  p.op(CLAB, f).op(HDR).op(LDL, -2).op(LDL, -3).op(ADD).op(POP).op(END);
  p.op(CLAB, main).num(0);
  p.op(CLAB, loop).op(DUP).num(1).op(ADD).op(DUP).num(31800).op(LESS).op(BRT, loop);
  p.num(7).op(CALL, f).op(CLEAN, 1).out().out().halt();
  EXPECT_EQ(run_words(p), (std::vector<int>{31807, 31800}));
}

TEST(Control, TheTextEndsRightAfterAFrameInstruction) {
  // The last instruction of the text is HDR, STACK or CLEAN; running on
  // meets the illegal opcodes beyond Etext.
  for (Op last : {HDR, STACK, CLEAN}) {
    SCOPED_TRACE(name(last));
    Builder b;
    b.op(INIT, 7, 0).op(NUM, 1);
    if (last == HDR)
      b.op(HDR);
    else
      b.op(last, 1);
    RunResult r = run(b.bytes());
    EXPECT_EQ(r.status, 2);
    EXPECT_EQ(r.err.substr(0, 31), "VKX core fault: illegal opcode\n");
  }
  {  // the last is a CALL: the return comes back to Etext, its address popped
    Program p;
    uint16_t f = p.label(), main = p.label();
    p.op(JUMP, main).op(CLAB, f).op(HDR).op(END).op(CLAB, main).op(CALL, f);
    RunResult r = run(p.bytes());
    EXPECT_EQ(r.status, 2);
    EXPECT_NE(r.err.find(", SP=63488, FP=63488,"), std::string::npos) << r.err;
  }
}

TEST(Control, ALocalChangedThroughItsAddressReadsChanged) {
  // f's local 1 is read often (the JIT may keep it in a register); it is
  // changed through its address by STORE, by a core service and by a
  // procedure it is passed to, and by a store into its argument.
  Program p;
  uint16_t fill = p.bind("vek_memfill", 3, 1);
  uint16_t f = p.label(), g = p.label(), main = p.label();
  p.op(JUMP, main);
  p.op(CLAB, g).op(HDR).op(LDL, -2).num(77).op(STORE).num(0).op(POP).op(END);  // g(p): *p := 77
  p.op(CLAB, f).op(HDR).op(STACK, 1).num(1).op(SAVL, 1).op(LDL, 1).op(LDL, 1).op(ADD).out();  // 2
  p.op(LDLV, 1).num(5).op(STORE).op(LDL, 1).op(LDL, 1).op(ADD).out();                         // 10
  p.op(LDLV, 1).num(3).num(2).num(0).op(ICALL, fill).op(CLEAN, 4).op(POP);
  p.op(LDL, 1).out();                                                                  // 0x0303
  p.op(LDLV, 1).op(CALL, g).op(CLEAN, 1).op(POP).op(LDL, 1).op(LDL, 1).op(ADD).out();  // 154
  p.op(LDLV, -2).num(9).op(STORE).op(LDL, -2).op(LDL, -2).op(ADD).out();               // 18
  p.op(INCL, 1, 1).op(LDL, 1).out();                                                   // 78
  p.num(0).op(POP).op(STACK, -1).op(END);
  p.op(CLAB, main).num(4).op(CALL, f).op(CLEAN, 1).op(POP).halt();
  EXPECT_EQ(run_words(p), (std::vector<int>{2, 10, 0x0303, 154, 18, 78}));
}

TEST(Control, AStoreBesideALocalLeavesItAndOneIntoItsBytesChangesIt) {
  // f's local 1 (read often) at FP − 2: bytes written into its high byte
  // and just below it, and a word through an odd address inside it.
  Program p;
  uint16_t f = p.label(), main = p.label();
  p.op(JUMP, main);
  p.op(CLAB, f).op(HDR).op(STACK, 1).num(1).op(SAVL, 1);
  p.op(LDLV, 1).num(1).op(ADD).num(2).op(STORB).op(LDL, 1).op(LDL, 1).op(ADD).out();  // 0x0201 twice
  p.op(LDLV, 1).num(1).op(SUB).num(5).op(STORB).op(LDL, 1).op(LDL, 1).op(ADD).out();  // the same
  p.op(LDLV, 1).num(1).op(ADD).num(7).op(STORE).op(LDL, 1).op(LDL, 1).op(ADD).out();  // 7 twice
  p.num(0).op(POP).op(STACK, -1).op(END);
  p.op(CLAB, main).op(CALL, f).op(CLEAN, 0).op(POP).halt();
  EXPECT_EQ(run_words(p), (std::vector<int>{0x0402, 0x0402, 14}));
}

TEST(Control, ALocalIncrementedLeavesItsWordsAboveTheStack) {
  // local := local ± k (or ± another local) leaves the sum and the other
  // operand above the stack, read back as reserved locals: for local 1,
  // read often (the JIT may keep it in a register), and for local 2.
  Program p;
  uint16_t f = p.label(), main = p.label();
  p.op(JUMP, main);
  p.op(CLAB, f)
      .op(HDR)
      .op(STACK, 2)
      .num(10)
      .op(SAVL, 1)
      .num(3)
      .op(SAVL, 2)
      .op(LDL, 1)
      .op(LDL, 1)
      .op(ADD)
      .out();
  p.op(LDL, 1).num(5).op(ADD).op(SAVL, 1).op(STACK, 2).op(LDL, 3).out().op(LDL, 4).out().op(STACK, -2);
  p.op(LDL, 1).num(7).op(SUB).op(SAVL, 1).op(STACK, 2).op(LDL, 4).out().op(LDL, 3).out().op(STACK, -2);
  p.op(LDL, 2).num(4).op(ADD).op(SAVL, 2).op(STACK, 2).op(LDL, 3).out().op(LDL, 4).out().op(STACK, -2);
  // local := local ± another local
  p.op(LDL, 1).op(LDL, 2).op(ADD).op(SAVL, 1).op(STACK, 2).op(LDL, 3).out().op(LDL, 4).out().op(STACK, -2);
  p.op(LDL, 2).op(LDL, 1).op(SUB).op(SAVL, 2).op(STACK, 2).op(LDL, 3).out().op(LDL, 4).out().op(STACK, -2);
  p.op(LDL, 1).out().op(LDL, 1).out().num(0).op(POP).op(STACK, -2).op(END);
  p.op(CLAB, main).op(CALL, f).op(CLEAN, 0).op(POP).halt();
  EXPECT_EQ(run_words(p), (std::vector<int>{20, 15, 5, 7, 8, 7, 4, 15, 7, -8, 15, 15, 15}));
}

TEST(Control, ANegationThatABranchTakesLeavesItsWord) {
  // f(x): the branch on \x, then the word it popped read back as a
  // reserved local; g(x): the branch alone, the word overwritten after.
  Program p;
  uint16_t f = p.label(), fa = p.label(), g = p.label(), ga = p.label(), main = p.label();
  p.op(JUMP, main);
  p.op(CLAB, f).op(HDR).op(LDL, -2).op(LNOT).op(BRF, fa);
  p.op(CLAB, fa).op(STACK, 1).op(LDL, 1).out().op(STACK, -1).op(END);
  p.op(CLAB, g).op(HDR).op(LDL, -2).op(LNOT).op(BRT, ga).num(200).out().op(CLAB, ga).num(0).op(POP).op(END);
  p.op(CLAB, main);
  for (int x : {0, 5}) p.num(x).op(CALL, f).op(CLEAN, 1).op(POP).num(x).op(CALL, g).op(CLEAN, 1).op(POP);
  p.halt();
  EXPECT_EQ(run_words(p), (std::vector<int>{-1, 0, 200}));
}

TEST(Control, AnIncrementOfAWordAboveTheStackReadsAndLeavesWhatThePushesDo) {
  // Words 1 to 3 above the stack hold 7, 9 and 4; then local 2 := local 2
  // + 5, where NUM 5 lands on local 2 first, and local 3 := local 3 +
  // local 1, where LDL 3 lands on local 1 first.
  Program p;
  uint16_t f = p.label(), main = p.label();
  p.op(JUMP, main);
  p.op(CLAB, f).op(HDR).num(7).num(9).num(4).op(POP).op(POP).op(POP);
  p.op(LDL, 2).num(5).op(ADD).op(SAVL, 2).op(STACK, 2).op(LDL, 1).out().op(LDL, 2).out().op(STACK, -2);
  p.num(7).num(9).num(4).op(POP).op(POP).op(POP);
  p.op(LDL, 3).op(LDL, 1).op(ADD).op(SAVL, 3).op(STACK, 3).op(LDL, 1).out().op(LDL, 2).out().op(LDL, 3).out();
  p.op(STACK, -3).num(0).op(POP).op(END);
  p.op(CLAB, main).op(CALL, f).op(CLEAN, 0).op(POP).halt();
  EXPECT_EQ(run_words(p), (std::vector<int>{14, 14, 8, 4, 8}));
}

TEST(Control, AKeepingBranchToABranchLeavesTheWordsAndRrItWould) {
  // v NBRx L; POP; NUM 5; L: BRy M: v is x = 0 (a comparison) or x itself.
  // Each way prints RR (99 unless the POP ran), the word the second branch
  // popped and which way it went.
  for (Op first : {NBRT, NBRF})
    for (Op second : {BRF, BRT})
      for (bool compared : {true, false})
        for (int x : {0, 3}) {
          SCOPED_TRACE(testing::Message() << first << " " << second << " " << compared << " " << x);
          Program p;
          uint16_t f = p.label(), l = p.label(), m = p.label(), e = p.label(), main = p.label();
          p.op(JUMP, main);
          p.op(CLAB, f).op(HDR).num(99).op(POP).op(LDL, -2);
          if (compared) p.num(0).op(EQU);
          p.op(first, l).op(POP).num(5).op(CLAB, l).op(second, m);
          p.op(STACK, 1).op(LDL, 1).op(CLEAN, 0).out().out().op(STACK, -1).num(1).out().op(JUMP, e);
          p.op(CLAB, m).op(STACK, 1).op(LDL, 1).op(CLEAN, 0).out().out().op(STACK, -1).num(2).out();
          p.op(CLAB, e).op(END);
          p.op(CLAB, main).num(x).op(CALL, f).op(CLEAN, 1).op(POP).halt();
          const int v = compared ? (x == 0 ? -1 : 0) : x;
          const bool jumped = first == NBRT ? v != 0 : v == 0;
          const int w = jumped ? v : 5;
          const bool to_m = second == BRF ? w == 0 : w != 0;
          EXPECT_EQ(run_words(p), (std::vector<int>{jumped ? 99 : v, w, to_m ? 2 : 1}));
        }
}

TEST(Control, ABranchAtALabelTakesTheWordOfEitherWayThere) {
  // f(x, y): x = 0 (a comparison, or a negation) runs into the branch at l,
  // which a jump from k reaches too with 0 when y is 0; each way prints 1
  // or 2.
  for (bool negated : {false, true})
    for (int y : {0, 1})
      for (int x : {0, 3}) {
        SCOPED_TRACE(testing::Message() << negated << " " << y << " " << x);
        Program p;
        uint16_t f = p.label(), l = p.label(), m = p.label(), k = p.label(), e = p.label(), main = p.label();
        p.op(JUMP, main);
        p.op(CLAB, f).op(HDR).op(LDL, -3).op(BRF, k).op(LDL, -2);
        if (negated)
          p.op(LNOT);
        else
          p.num(0).op(EQU);
        p.op(CLAB, l).op(BRF, m).num(1).out().op(JUMP, e);
        p.op(CLAB, m).num(2).out().op(JUMP, e);
        p.op(CLAB, k).num(0).op(JUMP, l);
        p.op(CLAB, e).op(END);
        p.op(CLAB, main).num(y).num(x).op(CALL, f).op(CLEAN, 2).op(POP).halt();
        EXPECT_EQ(run_words(p), std::vector<int>{y != 0 && x == 0 ? 1 : 2});
      }
}

TEST(Control, ALocalsPlaceReusedByTheStackReadsWhatWasPushed) {
  // Released, the word of local 1 takes an expression's words; reserved
  // again, the local holds what was pushed there last.
  Program p;
  uint16_t f = p.label(), main = p.label();
  p.op(JUMP, main);
  p.op(CLAB, f).op(HDR).op(STACK, 1).num(1).op(SAVL, 1).op(LDL, 1).op(LDL, 1).op(ADD).out();
  p.op(STACK, -1).num(42).op(POP).op(STACK, 1).op(LDL, 1).op(LDL, 1).op(ADD).out();
  p.num(0).op(POP).op(STACK, -1).op(END);
  p.op(CLAB, main).op(CALL, f).op(CLEAN, 0).op(POP).halt();
  EXPECT_EQ(run_words(p), (std::vector<int>{2, 84}));
}

TEST(Control, PoppedWordsKeepWhatWasPushedLast) {
  // f leaves words above its stack: a comparison that only a branch takes,
  // then words an addition takes, read back as a reserved local, through
  // their address, and by the caller after the return as words beyond its
  // own stack.
  Program p;
  uint16_t f = p.label(), g = p.label(), a = p.label(), main = p.label();
  p.op(JUMP, main);
  p.op(CLAB, f).op(HDR).op(LDL, -2).num(3).op(LESS).op(BRF, a).num(100).op(POP);
  p.op(CLAB, a).op(STACK, 1).op(LDL, 1).out().op(STACK, -1);
  p.num(1).num(2).num(3).op(ADD).op(ADD).op(POP).op(LDLV, 3).num(0).op(DEREF).out();
  p.num(9).num(10).num(11).op(ADD).op(ADD).op(POP).op(END);
  // f's word k is g's word k + 3, below the argument, the return address
  // and the frame word.
  p.op(CLAB, g).op(HDR).op(LDL, -2).op(CALL, f).op(CLEAN, 1).op(POP);
  p.op(STACK, 6).op(LDL, 6).out().op(LDL, 5).out().op(LDL, 4).out().op(STACK, -6).num(0).op(POP).op(END);
  p.op(CLAB, main).num(1).op(CALL, g).op(CLEAN, 1).op(POP).num(5).op(CALL, g).op(CLEAN, 1).op(POP).halt();
  EXPECT_EQ(run_words(p), (std::vector<int>{100, 3, 11, 21, 30, 0, 3, 11, 21, 30}));
}

TEST(Control, AProcedureEntryOutsideTheWindowFindsWhatWasPushed) {
  // SP above the top of the data space: the HDR's FP lies outside the
  // window that compiled procedure bodies keep, and the interpreter runs
  // the body, which reads the sum pushed just before the HDR.
  Program p;
  p.op(STACK, -10).num(5).num(6).op(ADD).op(HDR).op(LDL, -1).out().halt();
  EXPECT_EQ(run_words(p), std::vector<int>{11});
}

TEST(Control, AReturnFromCopiedFrameWordsLeavesTheWordsBelowInPlace) {
  // g pushes 42, then copies of its return address and frame word, and
  // returns on the copies: the 42 stays where g's FP put it, which is
  // main's word 3.
  Program p;
  uint16_t g = p.label(), main = p.label();
  p.op(JUMP, main);
  p.op(CLAB, g).op(HDR).num(42).op(LDL, -1).op(LDL, 0).op(END);
  p.op(CLAB, main).op(CALL, g).op(STACK, 3).op(LDL, 3).out().halt();
  EXPECT_EQ(run_words(p), std::vector<int>{42});
}

TEST(Control, ALocalNamedByAnotherNumberIsTheSameWord) {
  // FP − 2n wraps at 64K: local 32770 is local 2, however often local 2 is
  // read.
  Program p;
  uint16_t f = p.label(), main = p.label();
  p.op(JUMP, main);
  p.op(CLAB, f).op(HDR).op(STACK, 2).num(5).op(SAVL, 2).op(LDL, 2).op(LDL, 2).op(ADD).op(POP);
  p.op(INCL, 32770, 1).op(LDL, 2).out().num(9).op(SAVL, 32770).op(LDL, 2).out();
  p.num(11).op(SAVL, 2).op(LDL, 32770).out().op(STACK, -2).op(END);
  p.op(CLAB, main).op(CALL, f).halt();
  EXPECT_EQ(run_words(p), (std::vector<int>{6, 9, 11}));
}

TEST(Control, AJumpIntoAProcedureBodyReadsItsLocalsFromTheFrame) {
  // main, with a local of its own, jumps into f's body after f's frame
  // would have been made: the local f reads twice is main's.
  Program p;
  uint16_t f = p.label(), x = p.label(), main = p.label();
  p.op(JUMP, main);
  p.op(CLAB, f).op(HDR).op(STACK, 1).num(5).op(SAVL, 1);
  p.op(CLAB, x).op(LDL, 1).op(LDL, 1).op(ADD).out().halt();
  p.op(CLAB, main).op(STACK, 1).num(7).op(SAVL, 1).op(JUMP, x);
  EXPECT_EQ(run_words(p), std::vector<int>{14});
}

TEST(Control, ACallFromAboveTheFrameMakesAFrameAboveTheWindow) {
  // SP above FP: f's FP lies above the data space's top, where f's
  // argument words wrap around to address 20.
  Program p;
  uint16_t f = p.label(), main = p.label();
  p.op(JUMP, main);
  p.op(CLAB, f).op(HDR).op(LDL, -1016).out().op(END);
  p.op(CLAB, main).num(20).num(4242).op(STORE).op(STACK, -20).op(CALL, f).halt();
  EXPECT_EQ(run_words(p), std::vector<int>{4242});
}

TEST(Control, ALocalOfABodyEndingInAJumpToItsEndReadsChanged) {
  // As a compiler leaves a RETURN: a jump to the END over code that nothing
  // reaches. f's local 1, read often, is changed through its address
  // between the reads, on each of two calls.
  Program p;
  uint16_t f = p.label(), e = p.label(), main = p.label();
  p.op(JUMP, main);
  p.op(CLAB, f).op(HDR).op(STACK, 1).op(LDL, -2).op(SAVL, 1).op(LDL, 1).op(LDL, 1).op(ADD).out();
  p.op(LDLV, 1).op(LDL, 1).num(1).op(ADD).op(STORE).op(LDL, 1).op(LDL, 1).op(ADD).out();
  p.op(LDL, 1).op(POP).op(STACK, -1).op(JUMP, e).op(STACK, -1).op(CLAB, e).op(END);
  p.op(CLAB, main).num(3).op(CALL, f).op(CLEAN, 1).op(POP).num(8).op(CALL, f).op(CLEAN, 1).op(POP).halt();
  EXPECT_EQ(run_words(p), (std::vector<int>{6, 8, 16, 18}));
}

TEST(Control, CodeReachedOnlyByAReturnRunsIntoAProcedure) {
  // f returns to x, which no jump reaches: it pushes two words, adds them
  // and runs on into g's code after r, where g's stack would be another,
  // and returns to the address main left below a frame word of its own.
  Program p;
  uint16_t f = p.label(), g = p.label(), x = p.label(), r = p.label(), after = p.label(), main = p.label();
  p.op(JUMP, main);
  p.op(CLAB, f).op(HDR).op(LDLAB, x).op(SAVL, -1).num(5).op(POP).op(END);
  p.op(CLAB, g).op(HDR).op(LDL, -2).op(JUMP, r);
  p.op(CLAB, x).num(7).num(8).op(ADD);
  p.op(CLAB, r).op(POP).op(END);
  p.op(CLAB, main).num(4).op(CALL, g).op(CLEAN, 1).out();
  p.op(LDLAB, after).num(31744).op(CALL, f).halt(1);
  p.op(CLAB, after).op(CLEAN, 0).out().halt();
  EXPECT_EQ(run_words(p), (std::vector<int>{4, 15}));
}

}  // namespace
}  // namespace vkx_test
