// Vcode sequences and the exact machine code they become: the operand
// model (accumulator, depth, pending operand), the fused compare-and-branch,
// calls, branches, frames and the instructions that emit nothing.
#include <gtest/gtest.h>

#include "codegen/test/support.h"

namespace vek::codegen::test {
namespace {

// One row of a test table: a Vcode body and the complete machine code expected for it.
struct Case {
  const char* name;
  // Raw Vcode bytes from a Builder, not readable text; program() makes the whole translator input
  // out of them.
  std::string body;
  const char* code;  // hexadecimal, without the fill
};

// Translates every body on its own, in a fresh directory, and compares the whole code, so an extra
// or missing instruction fails as surely as a wrong one. A wrong byte sequence is recorded and the
// next case still runs; a message or a bad status ends the whole table, because ASSERT returns
// from this function.
void expect_code(const std::vector<Case>& cases) {
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TempDir dir;
    auto r = vkcgexe(dir, program(c.body));
    // Checked before the status, so that a failing translation shows its message.
    ASSERT_EQ(r.err, "");
    ASSERT_EQ(r.status, 0);
    EXPECT_EQ(hex(Exe{r.out}.code()), with_fill(c.code));
  }
}

std::string b(const Builder& builder) { return builder.bytes(); }

// NUM and the loads emit nothing at first; the value stays pending until something needs it. In "x
// := x + 1" the NUM 1 never reaches a register: ADD takes it as the immediate in 81 C0 01 00. When
// a further value arrives, the one in AX is pushed (50) and the pending one loaded. HDR in
// mid-body is a device: it emits 55 89 E5 and leaves the accumulator inactive with values still on
// the stack, so the next instruction has to begin with a pop (58).
TEST(Translate, OperandModel) {
  expect_code({
      {"x := x + 1", b(Builder().op(LDL, 2).op(NUM, 1).op(ADD).op(SAVL, 2)),
       "8B 86 FC FF 81 C0 01 00 89 86 FC FF"},
      {"a + b * c: the third value pushes the first",
       b(Builder().op(LDG, kA).op(LDG, kB).op(LDG, kC).op(MUL).op(ADD)),
       "8B 06 00 01 50 8B 06 02 01 8B 0E 04 01 F7 E9 5A 01 D0"},
      {"POP brings the next value back into AX",
       b(Builder().op(NUM, 1).op(NUM, 2).op(NUM, 3).op(POP).op(POP).op(POP)),
       "B8 01 00 50 B8 02 00 50 B8 03 00 58 58"},
      {"unary on a loaded operand", b(Builder().op(LDL, 1).op(NEG)), "8B 86 FE FF F7 D8"},
      {"LNOT", b(Builder().op(LDL, 1).op(LNOT)), "8B 86 FE FF F7 D8 19 C0 F7 D0"},
      {"BNOT", b(Builder().op(LDL, 1).op(BNOT)), "8B 86 FE FF F7 D0"},
      {"unary pops an inactive accumulator", b(Builder().op(NUM, 5).op(DUP).op(HDR).op(NEG)),
       "B8 05 00 50 55 89 E5 58 F7 D8"},
      {"binary pops both operands", b(Builder().op(NUM, 1).op(DUP).op(DUP).op(HDR).op(ADD)),
       "B8 01 00 50 50 55 89 E5 58 5A 01 D0"},
      {"binary loads a pending operand into an inactive accumulator",
       b(Builder().op(NUM, 3).op(DUP).op(HDR).op(NUM, 4).op(SUB)),
       "B8 03 00 50 55 89 E5 B8 04 00 5A 87 D0 29 D0"},
      {"a call's result as first operand",
       b(Builder().op(CLAB, 20).op(LDL, 1).op(CALL, 20).op(CLEAN, 1).op(NUM, 2).op(ADD)),
       "8B 86 FE FF 50 E8 F8 FF 81 C4 02 00 81 C0 02 00"},
      {"NORMB is ADD", b(Builder().op(LDGV, kA).op(LDL, 1).op(NORMB)), "B8 00 01 03 86 FE FF"},
      {"DUP", b(Builder().op(LDL, 1).op(DUP).op(ADD)), "8B 86 FE FF 50 5A 01 D0"},
      {"SWAP", b(Builder().op(LDL, 1).op(LDL, 2).op(SWAP).op(SUB)),
       "8B 86 FE FF 50 8B 86 FC FF 89 E6 87 04 5A 87 D0 29 D0"},
      {"SWAP pops an inactive accumulator first", b(Builder().op(NUM, 1).op(DUP).op(DUP).op(HDR).op(SWAP)),
       "B8 01 00 50 50 55 89 E5 58 89 E6 87 04"},
  });
}

// POP forces the pending operand into AX, which makes its addressing visible. Local slot n lies at
// BP - 2n: slot 3 gives FA FF (-6), and 0xFFFE, which is -2, gives BP + 4, the last argument.
// Instance variables count upwards from BX, so LDI 3 reads BX + 6. LDLAB 20 yields 16 because code
// starts there.
TEST(Translate, Operands) {
  expect_code({
      {"LDG", b(Builder().op(LDG, kA).op(POP)), "8B 06 00 01"},
      {"LDG of a BSS label lies behind the data", b(Builder().op(LDG, kBss).op(POP)), "8B 06 06 01"},
      {"LDL local", b(Builder().op(LDL, 3).op(POP)), "8B 86 FA FF"},
      {"LDL last argument", b(Builder().op(LDL, 0xFFFE).op(POP)), "8B 86 04 00"},
      {"LDI", b(Builder().op(LDI, 3).op(POP)), "8B 87 06 00"},
      {"LDLV", b(Builder().op(LDLV, 2).op(POP)), "B8 FC FF 01 E8"},
      {"LDIV", b(Builder().op(LDIV, 1).op(POP)), "B8 02 00 01 D8"},
      {"LDGV", b(Builder().op(LDGV, kB).op(POP)), "B8 02 01"},
      {"LDLAB", b(Builder().op(CLAB, 20).op(LDLAB, 20).op(POP)), "B8 10 00"},
      {"NUM", b(Builder().op(NUM, 0x1234).op(POP)), "B8 34 12"},
      {"SELF", b(Builder().op(SELF).op(POP)), "89 D8"},
  });
}

// STORE and STORB need the address in SI, so it is popped from below the value; STORB writes AL
// only. With no branch behind it, a comparison cannot be fused and has to produce a value: FF FF
// for true, 0 for false.
TEST(Translate, Stores) {
  expect_code({
      {"STORE", b(Builder().op(LDGV, kA).op(NUM, 5).op(STORE)), "B8 00 01 50 B8 05 00 5E 89 04"},
      {"STORB", b(Builder().op(LDGV, kA).op(NUM, 5).op(STORB)), "B8 00 01 50 B8 05 00 5E 88 04"},
      {"SAVG", b(Builder().op(NUM, 5).op(SAVG, kA)), "B8 05 00 89 06 00 01"},
      {"SAVI", b(Builder().op(NUM, 5).op(SAVI, 2)), "B8 05 00 89 87 04 00"},
      {"a store consumes its value", b(Builder().op(NUM, 5).op(SAVL, 1).op(NUM, 6).op(POP)),
       "B8 05 00 89 86 FE FF B8 06 00"},
      {"a store pops an inactive accumulator", b(Builder().op(NUM, 5).op(DUP).op(HDR).op(SAVL, 1)),
       "B8 05 00 50 55 89 E5 58 89 86 FE FF"},
      {"truth value stored", b(Builder().op(LDL, 1).op(NUM, 0).op(LESS).op(SAVL, 2)),
       "8B 86 FE FF 81 F8 00 00 7D 05 B8 FF FF EB 02 31 C0 89 86 FC FF"},
  });
}

// Near displacements count from the end of the instruction. In "f(x, y)" the call ends 13 bytes
// behind label 20, hence F3 FF (-13). A conditional branch is the opposite short jump over a
// three-byte E9, so its target may be anywhere in the segment. A value that must come back to AX
// is popped between the test and the short jump, which works because POP leaves the flags alone.
// BRT and NBRT emit the same bytes; only the next instruction shows whether the value was kept.
TEST(Translate, CallsAndBranches) {
  expect_code({
      {"f(x, y)", b(Builder().op(CLAB, 20).op(LDL, 1).op(LDL, 2).op(CALL, 20).op(CLEAN, 2)),
       "8B 86 FE FF 50 8B 86 FC FF 50 E8 F3 FF 81 C4 04 00"},
      {"a method call pushes the object last",
       b(Builder().op(CLAB, 20).op(NUM, 1).op(SELF).op(CALL, 20).op(CLEAN, 2)),
       "B8 01 00 50 89 D8 50 E8 F6 FF 81 C4 04 00"},
      {"CALR", b(Builder().op(CLAB, 20).op(NUM, 1).op(LDLAB, 20).op(CALR).op(CLEAN, 1)),
       "B8 01 00 50 B8 10 00 FF D0 81 C4 02 00"},
      {"CALR pops an inactive accumulator", b(Builder().op(CLAB, 20).op(LDLAB, 20).op(DUP).op(HDR).op(CALR)),
       "B8 10 00 50 55 89 E5 58 FF D0"},
      {"fused EQU BRF", b(Builder().op(CLAB, 20).op(LDL, 1).op(NUM, 0).op(EQU).op(BRF, 20)),
       "8B 86 FE FF 81 F8 00 00 74 03 E9 F3 FF"},
      {"fused EQU BRT", b(Builder().op(CLAB, 20).op(LDL, 1).op(NUM, 0).op(EQU).op(BRT, 20)),
       "8B 86 FE FF 81 F8 00 00 75 03 E9 F3 FF"},
      {"fused compare pops the next value before the jump",
       b(Builder().op(CLAB, 20).op(NUM, 9).op(LDL, 1).op(NUM, 0).op(GRTR).op(BRF, 20)),
       "B8 09 00 50 8B 86 FE FF 81 F8 00 00 58 7F 03 E9 EE FF"},
      {"JUMP", b(Builder().op(CLAB, 20).op(JUMP, 20)), "E9 FD FF"},
      {"JUMP drops the value of a conditional arm", b(Builder().op(CLAB, 20).op(NUM, 1).op(JUMP, 20)),
       "B8 01 00 E9 FA FF"},
      {"JUMP pops behind itself", b(Builder().op(CLAB, 20).op(NUM, 1).op(NUM, 2).op(JUMP, 20)),
       "B8 01 00 50 B8 02 00 E9 F6 FF 58"},
      {"BRF", b(Builder().op(CLAB, 20).op(LDL, 1).op(BRF, 20)), "8B 86 FE FF 09 C0 75 03 E9 F5 FF"},
      {"BRT consumes its value", b(Builder().op(CLAB, 20).op(LDL, 1).op(BRT, 20).op(NUM, 2).op(POP)),
       "8B 86 FE FF 09 C0 74 03 E9 F5 FF B8 02 00"},
      {"NBRF", b(Builder().op(CLAB, 20).op(LDL, 1).op(NBRF, 20)), "8B 86 FE FF 09 C0 75 03 E9 F5 FF"},
      {"NBRT keeps its value", b(Builder().op(CLAB, 20).op(LDL, 1).op(NBRT, 20).op(NUM, 2).op(ADD)),
       "8B 86 FE FF 09 C0 74 03 E9 F5 FF 81 C0 02 00"},
      {"BRF pops between the test and the jump", b(Builder().op(CLAB, 20).op(NUM, 1).op(LDL, 1).op(BRF, 20)),
       "B8 01 00 50 8B 86 FE FF 09 C0 58 75 03 E9 F0 FF"},
      {"UNEXT", b(Builder().op(CLAB, 20).op(LDL, 1).op(LDL, 2).op(UNEXT, 20)),
       "8B 86 FE FF 50 8B 86 FC FF 5A 39 C2 7C 03 E9 EF FF"},
      {"DNEXT", b(Builder().op(CLAB, 20).op(LDL, 1).op(LDL, 2).op(DNEXT, 20)),
       "8B 86 FE FF 50 8B 86 FC FF 5A 39 C2 7F 03 E9 EF FF"},
      {"a forward jump", b(Builder().op(JUMP, 21).op(NUM, 1).op(POP).op(CLAB, 21)), "E9 03 00 B8 01 00"},
  });
}

// MHDR also saves BX and loads it from BP + 4, where the object pushed last lies. HALT 300 puts 2C
// 01 in AX, then B4 4C overwrites the high byte, so the exit code is 44. In the long case NUM 5
// comes first but its B8 05 00 comes last: nothing in between asks for the value. CLAB does force
// the load, since code jumping to the label knows nothing of a pending operand.
TEST(Translate, FramesAndDirectives) {
  expect_code({
      {"HDR END", b(Builder().op(HDR).op(HINT, 1).op(LDL, 0xFFFE).op(POP).op(END)),
       "55 89 E5 8B 86 04 00 5D C3"},
      {"MHDR ENDM", b(Builder().op(MHDR).op(HINT, 1).op(LDI, 1).op(POP).op(ENDM)),
       "55 89 E5 53 8B 5E 04 8B 87 02 00 5B 5D C3"},
      {"STACK reserves", b(Builder().op(STACK, 3)), "81 EC 06 00"},
      {"STACK releases", b(Builder().op(STACK, 0xFFFD)), "81 EC FA FF"},
      {"CLEAN 0 emits nothing", b(Builder().op(NUM, 1).op(CLEAN, 0).op(POP)), "B8 01 00"},
      {"INCG", b(Builder().op(INCG, kA, 5)), "81 06 00 01 05 00"},
      {"INCL", b(Builder().op(INCL, 2, 0xFFFF)), "81 86 FC FF FF FF"},
      {"INCI", b(Builder().op(INCI, 1, 3)), "81 87 02 00 03 00"},
      {"HALT", b(Builder().op(HALT, 300)), "B8 2C 01 B4 4C CD 21"},
      {"instructions that leave a pending operand alone",
       b(Builder()
             .op(NUM, 5)
             .op(STACK, 1)
             .op(CLEAN, 0)
             .op(INCL, 1, 1)
             .op(GLUE)
             .op(HINT, 3)
             .op(CMAP, 1, 0)
             .name(PUB, 20, "m_p")
             .name(EXT, 1, "m_q")
             .name(IREF, 1, "m_r")
             .str(LIB, "lib")
             .op(DATA, 7)
             .op(POP)),
       "81 EC 02 00 81 86 FE FF 01 00 B8 05 00"},
      {"CLAB flushes the pending operand", b(Builder().op(NUM, 5).op(CLAB, 21).op(JUMP, 21)),
       "B8 05 00 E9 FD FF"},
  });
}

// An opcode byte without bit 7 has no operands, whatever the table says.
TEST(Translate, OperandsFollowTheOpcodeByte) {
  TempDir dir;
  // No operand bytes follow the opcode. If two were read regardless, POP would be swallowed as
  // part of the number; instead the operand counts as 0 and POP loads it.
  std::string body = Builder().byte(code(NUM) & 0x7F).op(POP).bytes();
  auto r = vkcgexe(dir, program(body));
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(hex(Exe{r.out}.code()), with_fill("B8 00 00"));
}

}  // namespace
}  // namespace vek::codegen::test
