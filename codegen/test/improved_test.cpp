// The improved code (VKCGEXE_IMPROVE=1), disassembled by GNU objdump:
// operands straight from memory and as immediates, element addresses in
// SI, stores of constants, updates in place, compare-and-branch on memory,
// the turned-around loop, and the short jumps that the passes settle.
#include <gtest/gtest.h>

#include <algorithm>

#include "codegen/test/support.h"

namespace vek::codegen::test {
namespace {

using Lines = std::vector<std::string>;

// Feeds small Vcode bodies to vkcgexe with the improvement switched on and compares the 8086
// instructions it writes, as disassembled text, with expected lists. translated() wraps a body in
// the shared preamble and a known ending and cuts the listing at the HALT. check() compares
// complete listings from a table, while the jump tests look at the first or last lines of longer
// code. A jump target reads as $ plus or minus the distance from the jump's own first byte, so
// these numbers depend on the length of the instructions in between.
RunResult improved(const TempDir& dir, const std::string& program) {
  return vkcgexe(dir, program, {}, {{"VKCGEXE_IMPROVE", "1"}});
}

// Translates `body` behind the preamble, followed by HALT 0x34 (mov ax,
// 0x4c34 in the improved code) and a procedure at label 30, and gives the
// instructions before the HALT.
Lines translated(const Builder& body) {
  TempDir dir;
  // Label 30 starts right behind the HALT, which fixes the distance of a case's CALL 30: call (3
  // bytes), add sp,0x6 (3) and the HALT (5) give call $+11.
  auto r = improved(dir, program(Builder(body).op(HALT, 0x34).op(CLAB, 30).op(HDR).op(END).bytes()));
  EXPECT_EQ(r.status, 0) << r.err;
  auto v = vek::test::disassemble_8086(Exe{r.out}.code());
  auto halt = std::find(v.begin(), v.end(), "mov ax,0x4c34");
  // Without the marker the result is one line that matches no expected list and carries vkcgexe's
  // error text into the failure output.
  if (halt == v.end()) return {"no HALT: " + r.err};
  return {v.begin(), halt};
}

struct Case {
  const char* what;
  Builder body;
  // The complete listing up to the HALT in the disassembler's spelling: an extra, missing or
  // reordered instruction fails the case.
  Lines code;
};

void check(std::initializer_list<Case> cases) {
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(translated(c.body), c.code);
  }
}

// Local n lies at bp-2n, so LDL 5 reads [bp-0xa]; instance word n lies at bx+2n. A word index is
// doubled by shl si,1, a byte index is used as it is. A constant index is folded into the address:
// the vector of LDLV 4 starts at bp-8, so its element 1 is [bp-0x6].
TEST(Improved, OperandsElementsAndStores) {
  // INCG with 0xFFFF adds -1 and so becomes dec. When the right operand of SUB is a product
  // already in AX, a - b is formed as -b + a, by neg and add. CLEAN counts words: three arguments
  // give add sp,0x6, a single one is popped into cx.
  check({
      {"a constant as a sign-extended byte",
       Builder().op(LDL, 2).op(NUM, 3).op(ADD).op(SAVL, 1),
       {"mov ax,WORD PTR [bp-0x4]", "add ax,0x3", "mov WORD PTR [bp-0x2],ax"}},
      {"a word constant in the accumulator form",
       Builder().op(LDL, 2).op(NUM, 0x1234).op(BAND).op(SAVL, 1),
       {"mov ax,WORD PTR [bp-0x4]", "and ax,0x1234", "mov WORD PTR [bp-0x2],ax"}},
      {"inc for 1",
       Builder().op(LDG, kA).op(NUM, 1).op(ADD).op(SAVL, 1),
       {"mov ax,WORD PTR ds:0x100", "inc ax", "mov WORD PTR [bp-0x2],ax"}},
      {"x := x + y in place",
       Builder().op(LDL, 1).op(LDL, 2).op(ADD).op(SAVL, 1),
       {"mov ax,WORD PTR [bp-0x4]", "add WORD PTR [bp-0x2],ax"}},
      {"x := x - 1 in place", Builder().op(LDI, 1).op(NUM, 1).op(SUB).op(SAVI, 1), {"dec WORD PTR [bx+0x2]"}},
      {"increments",
       Builder().op(INCL, 1, 1).op(INCG, kA, 0xFFFF).op(INCI, 2, 5).op(INCL, 3, 300),
       {"inc WORD PTR [bp-0x2]", "dec WORD PTR ds:0x100", "add WORD PTR [bx+0x4],0x5",
        "add WORD PTR [bp-0x6],0x12c"}},
      {"a constant stored", Builder().op(NUM, 7).op(SAVG, kB), {"mov WORD PTR ds:0x102,0x7"}},
      {"a byte of a static vector",
       Builder().op(LDGV, kA).op(LDL, 5).op(NORMB).op(NUM, 0).op(STORB),
       {"mov si,WORD PTR [bp-0xa]", "mov BYTE PTR [si+0x100],0x0"}},
      {"a word of a static vector into another",
       Builder().op(LDGV, kA).op(LDL, 1).op(NORM).op(LDGV, kB).op(LDL, 2).op(DEREF).op(STORE),
       {"mov si,WORD PTR [bp-0x4]", "shl si,1", "mov ax,WORD PTR [si+0x102]", "mov si,WORD PTR [bp-0x2]",
        "shl si,1", "mov WORD PTR [si+0x100],ax"}},
      {"an instance vector",
       Builder().op(LDIV, 2).op(LDI, 1).op(DEREF).op(SAVL, 1),
       {"mov si,WORD PTR [bx+0x2]", "shl si,1", "mov ax,WORD PTR [bx+si+0x4]", "mov WORD PTR [bp-0x2],ax"}},
      {"a local vector at a constant index",
       Builder().op(LDLV, 4).op(NUM, 1).op(DEREF).op(SAVL, 1),
       {"mov ax,WORD PTR [bp-0x6]", "mov WORD PTR [bp-0x2],ax"}},
      {"through a pointer",
       Builder().op(LDL, 1).op(NUM, 2).op(NORM).op(LDL, 2).op(STORE),
       {"mov ax,WORD PTR [bp-0x4]", "mov si,WORD PTR [bp-0x2]", "mov WORD PTR [si+0x4],ax"}},
      {"through a pointer read from memory",
       Builder().op(LDL, 1).op(NUM, 2).op(DEREF).op(LDL, 2).op(STORE),
       {"mov si,WORD PTR [bp-0x2]", "mov di,WORD PTR [si+0x4]", "mov ax,WORD PTR [bp-0x4]",
        "mov WORD PTR [di],ax"}},
      {"a byte loaded",
       Builder().op(LDGV, kA).op(LDL, 1).op(DREFB).op(SAVL, 2),
       {"mov si,WORD PTR [bp-0x2]", "xor ax,ax", "mov al,BYTE PTR [si+0x100]", "mov WORD PTR [bp-0x4],ax"}},
      {"a - b when b is in AX",
       Builder().op(LDL, 1).op(LDL, 2).op(LDL, 3).op(MUL).op(SUB).op(SAVL, 4),
       {"mov ax,WORD PTR [bp-0x4]", "imul WORD PTR [bp-0x6]", "neg ax", "add ax,WORD PTR [bp-0x2]",
        "mov WORD PTR [bp-0x8],ax"}},
      {"x := x - b when b is in AX",
       Builder().op(LDL, 1).op(LDL, 2).op(LDL, 3).op(MUL).op(SUB).op(SAVL, 1),
       {"mov ax,WORD PTR [bp-0x4]", "imul WORD PTR [bp-0x6]", "sub WORD PTR [bp-0x2],ax"}},
      {"mod and division by powers of two",
       Builder().op(LDL, 1).op(NUM, 8).op(MOD).op(NUM, 4).op(UDIV).op(NUM, 2).op(MUL).op(SAVL, 1),
       {"mov ax,WORD PTR [bp-0x2]", "and ax,0x7", "mov cl,0x2", "shr ax,cl", "shl ax,1",
        "mov WORD PTR [bp-0x2],ax"}},
      {"call arguments pushed from memory",
       Builder().op(LDL, 1).op(NUM, 5).op(LDGV, kA).op(CALL, 30).op(CLEAN, 3).op(POP),
       {"push WORD PTR [bp-0x2]", "mov dx,0x5", "push dx", "mov dx,0x100", "push dx", "call $+11",
        "add sp,0x6"}},
      {"one argument taken back",
       Builder().op(LDL, 1).op(CALL, 30).op(CLEAN, 1).op(POP),
       {"push WORD PTR [bp-0x2]", "call $+9", "pop cx"}},
  });
}

// BRF jumps on the opposite relation: 2 < x is mirrored to x > 2, and its opposite is jle. Byte
// elements count as 0 to 255, hence the unsigned jae; a signed jump would take 200 for a negative
// number.
TEST(Improved, ComparisonsAndBranches) {
  // In the FOR case jl $-11 goes back over cmp (4 bytes), inc (3) and inc (4) to the first
  // instruction of the body, not to the head. Where other code stands between a loop and its exit
  // label, falling out of the loop would run that code, so jmp $+5 skips the 3-byte inc.
  check({
      {"a FOR limit as an immediate",
       Builder().op(CLAB, 20).op(LDL, 1).op(NUM, 8191).op(UNEXT, 20),
       {"cmp WORD PTR [bp-0x2],0x1fff", "jge $-5"}},
      {"a word of memory against a byte constant",
       Builder().op(CLAB, 20).op(LDL, 1).op(NUM, 2).op(LESS).op(BRT, 20),
       {"cmp WORD PTR [bp-0x2],0x2", "jl $-4"}},
      {"the constant first: the relation mirrored",
       Builder().op(CLAB, 20).op(NUM, 2).op(LDL, 1).op(LESS).op(BRF, 20),
       {"cmp WORD PTR [bp-0x2],0x2", "jle $-4"}},
      {"a byte element against a constant: unsigned",
       Builder().op(CLAB, 20).op(LDGV, kA).op(LDL, 1).op(DREFB).op(NUM, 10).op(LESS).op(BRF, 20),
       {"mov si,WORD PTR [bp-0x2]", "cmp BYTE PTR [si+0x100],0xa", "jae $-8"}},
      {"a word element against a local",
       Builder().op(CLAB, 20).op(LDGV, kA).op(LDL, 1).op(DEREF).op(LDL, 2).op(GRTR).op(BRF, 20),
       {"mov si,WORD PTR [bp-0x2]", "shl si,1", "mov ax,WORD PTR [si+0x100]", "cmp ax,WORD PTR [bp-0x4]",
        "jle $-12"}},
      {"a flag in memory",
       Builder().op(CLAB, 20).op(LDGV, kA).op(LDL, 1).op(DREFB).op(BRF, 20),
       {"mov si,WORD PTR [bp-0x2]", "cmp BYTE PTR [si+0x100],0x0", "je $-8"}},
      {"a truth value",
       Builder().op(LDL, 1).op(NUM, 0).op(EQU).op(SAVL, 2),
       {"cmp WORD PTR [bp-0x2],0x0", "jne $+7", "mov ax,0xffff", "jmp $+4", "xor ax,ax",
        "mov WORD PTR [bp-0x4],ax"}},
      // The head holds only the test: the jump back repeats it and goes into
      // the body while it holds.
      {"a FOR loop turned around",
       Builder()
           .op(NUM, 0)
           .op(SAVL, 1)
           .op(CLAB, 20)
           .op(LDL, 1)
           .op(NUM, 10)
           .op(UNEXT, 21)
           .op(INCG, kA, 1)
           .op(INCL, 1, 1)
           .op(JUMP, 20)
           .op(CLAB, 21),
       {"mov WORD PTR [bp-0x2],0x0", "cmp WORD PTR [bp-0x2],0xa", "jge $+15", "inc WORD PTR ds:0x100",
        "inc WORD PTR [bp-0x2]", "cmp WORD PTR [bp-0x2],0xa", "jl $-11"}},
      {"a jump to where the procedure returns: the return itself",
       Builder()
           .op(JUMP, 40)
           .op(CLAB, 33)
           .op(HDR)
           .op(LDL, 0xFFFE)
           .op(BRF, 31)
           .op(NUM, 1)
           .op(JUMP, 32)
           .op(CLAB, 31)
           .op(NUM, 2)
           .op(CLAB, 32)
           .op(POP)
           .op(END)
           .op(CLAB, 40),
       {"jmp $+21", "push bp", "mov bp,sp", "cmp WORD PTR [bp+0x4],0x0", "je $+7", "mov ax,0x1", "pop bp",
        "ret", "mov ax,0x2", "pop bp", "ret"}},
      {"a WHILE loop whose exit does not follow",
       Builder()
           .op(CLAB, 20)
           .op(LDL, 1)
           .op(NUM, 10)
           .op(LESS)
           .op(BRF, 21)
           .op(INCL, 1, 1)
           .op(JUMP, 20)
           .op(INCL, 2, 1)
           .op(CLAB, 21),
       {"cmp WORD PTR [bp-0x2],0xa", "jge $+16", "inc WORD PTR [bp-0x2]", "cmp WORD PTR [bp-0x2],0xa",
        "jl $-7", "jmp $+5", "inc WORD PTR [bp-0x4]"}},
  });
}

// `n` increments of local 2, three bytes each.
Builder filler(int n) {
  Builder b;
  for (int i = 0; i < n; ++i) b.op(INCL, 2, 1);
  return b;
}

// A short jump has 2 bytes and holds a signed byte counted from its end, so it reaches from $-126
// to $+129. Fillers in steps of three bytes put the cases on both sides of these limits.
TEST(Improved, ShortJumpsWhereTheyReach) {
  // 126 bytes to jump over fit a short jump, 129 do not.
  Lines code = translated(Builder().op(LDL, 1).op(BRF, 20).raw(filler(42).bytes()).op(CLAB, 20));
  EXPECT_EQ(Lines(code.begin(), code.begin() + 2), (Lines{"cmp WORD PTR [bp-0x2],0x0", "je $+128"}));
  code = translated(Builder().op(LDL, 1).op(BRF, 20).raw(filler(43).bytes()).op(CLAB, 20));
  // Out of reach, the condition is reversed to skip a near jump: jne $+5 passes its own 2 bytes
  // and the 3 of jmp, which itself covers 3 + 129 = 132.
  EXPECT_EQ(Lines(code.begin(), code.begin() + 3),
            (Lines{"cmp WORD PTR [bp-0x2],0x0", "jne $+5", "jmp $+132"}));
  // Backward just the same.
  code = translated(Builder().op(CLAB, 20).raw(filler(40).bytes()).op(LDL, 1).op(BRT, 20));
  // With the HALT cut off, the branch ends the listing. The way back is 40 * 3 bytes and 4 for the
  // cmp, 124 in all.
  EXPECT_EQ(Lines(code.end() - 2, code.end()), (Lines{"cmp WORD PTR [bp-0x2],0x0", "jne $-124"}));
  code = translated(Builder().op(CLAB, 20).raw(filler(41).bytes()).op(LDL, 1).op(BRT, 20));
  // One more increment makes the way back 127 bytes, one too many. The near jump stands 2 bytes
  // later than the short one would, hence $-129.
  EXPECT_EQ(Lines(code.end() - 3, code.end()), (Lines{"cmp WORD PTR [bp-0x2],0x0", "je $+5", "jmp $-129"}));
}

// The outer branch reaches its label only once the inner one has become
// short: a second measuring pass finds it.
TEST(Improved, ShortJumpsSettleOverSeveralPasses) {
  // Between the outer branch and label 20 lie a 4-byte cmp, the inner branch and 40 increments.
  // With the inner branch in its 5-byte form that makes 129 bytes, beyond the limit of 127; with
  // the 2-byte form it is 126, which fits.
  Lines code = translated(Builder()
                              .op(LDL, 1)
                              .op(BRF, 20)
                              .op(LDL, 2)
                              .op(BRF, 21)
                              .raw(filler(10).bytes())
                              .op(CLAB, 21)
                              .raw(filler(30).bytes())
                              .op(CLAB, 20));
  EXPECT_EQ(Lines(code.begin(), code.begin() + 4),
            (Lines{"cmp WORD PTR [bp-0x2],0x0", "je $+128", "cmp WORD PTR [bp-0x4],0x0", "je $+32"}));
}

// Code labels move while the sizes settle: a code address in the data and a
// call both reach where the procedure ended up, and the header's text size
// is the text written.
TEST(Improved, CodeAddressesFollowTheSettledCode) {
  TempDir dir;
  // The preamble's data ends at 0x106, so label 40 and the CREF word behind it land there. The
  // final size of the branch decides where label 30 lies.
  const std::string body = Builder()
                               .op(LDL, 1)
                               .op(BRF, 20)
                               .raw(filler(20).bytes())
                               .op(CLAB, 20)
                               .op(CALL, 30)
                               .op(CLEAN, 0)
                               .op(POP)
                               .op(HALT, 0)
                               .op(DLAB, 40)
                               .op(CREF, 30)
                               .op(CLAB, 30)
                               .op(HDR)
                               .op(NUM, 0x5678)
                               .op(POP)
                               .op(END)
                               .bytes();
  auto r = improved(dir, program(body));
  ASSERT_EQ(r.status, 0) << r.err;
  Exe exe{r.out};
  const std::string code = exe.code();
  // Searching for the procedure's bytes finds its address independently of the labels that vkcgexe
  // computed.
  const size_t at = code.find("\x55\x89\xE5\xB8\x78\x56");  // push bp; mov bp, sp; mov ax, 5678h
  ASSERT_NE(at, std::string::npos);
  // Code addresses count from the start of the text, but code() begins behind the 16-byte stub,
  // hence the 16.
  EXPECT_EQ(word_at(exe.data(), 0x106), 16 + at);
  // The file is 32 bytes of header, the text with its fill, and 0x106 + 2 bytes of data; the
  // preamble's BSS vector takes no room in it.
  EXPECT_EQ(exe.bytes.size(), 32 + exe.text_size() + 0x108);
  auto v = vek::test::disassemble_8086(code);
  EXPECT_EQ(v[1], "je $+62");  // a short jump over the 60 bytes
}

}  // namespace
}  // namespace vek::codegen::test
