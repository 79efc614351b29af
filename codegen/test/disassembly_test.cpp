// Cross-check with an independent disassembler: the code of every binary
// operator in each of its six operand modes, and the jumps of every
// relation, disassembled by GNU objdump (Intel syntax), must be the
// instructions the operator stands for.
#include <gtest/gtest.h>

#include <algorithm>

#include "codegen/test/support.h"

namespace vek::codegen::test {
namespace {

// Translates `body` behind the preamble, followed by HALT 0x1234, and
// gives the instructions between the first `skip` ones and the HALT.
std::vector<std::string> translated(const std::string& body, size_t skip) {
  TempDir dir;
  auto r = vkcgexe(dir, program(Builder().raw(body).op(HALT, 0x1234).bytes()));
  EXPECT_EQ(r.status, 0) << r.err;
  auto v = vek::test::disassemble_8086(Exe{r.out}.code());
  // The operand 0x1234 marks the end of the body's code; no body here loads that value itself.
  auto halt = std::find(v.begin(), v.end(), "mov ax,0x1234");
  // Fewer than skip instructions before the marker would make the range below run backwards. The
  // text returned instead matches no expectation, so the failed comparison prints the tool's
  // messages.
  if (halt == v.end() || halt - v.begin() < static_cast<long>(skip)) return {"no HALT: " + r.err};
  return {v.begin() + static_cast<long>(skip), halt};
}

// What one operator must disassemble to. Modes 0 to 3 differ only in how the operand is shown, so
// they share one pattern.
struct Row {
  Op op;
  std::vector<std::string> with_operand;  // modes 0 to 3, {X} the operand
  // Filled where the operator takes BX directly: MUL is then "imul bx", with no move to CX first.
  std::vector<std::string> mode4;         // empty: with_operand for X = bx
  // Here the second operand is in AX and the first on the stack, so operators whose operand order
  // matters swap them after the pop. For 7 SUB -9, pop gives DX = 7, xchg gives AX = 7 and DX =
  // -9, and sub leaves 16.
  std::vector<std::string> mode5;
};

// Replaces the first {X} of each line with x; lines without one stay as they are.
std::vector<std::string> expand(const std::vector<std::string>& pattern, const std::string& x) {
  std::vector<std::string> v;
  for (std::string s : pattern) {
    if (auto at = s.find("{X}"); at != std::string::npos) s.replace(at, 3, x);
    v.push_back(s);
  }
  return v;
}

// The truth value of EQU: 0xffff if equal, otherwise 0. The jne skips itself (2 bytes), the mov
// (3) and the jmp (2), hence $+7 to the xor; the jmp skips itself and the xor, 2 + 2 = 4.
const char* const kTruth[] = {"jne $+7", "mov ax,0xffff", "jmp $+4", "xor ax,ax"};

TEST(Disassembly, BinaryOperatorsInEveryMode) {
  const std::vector<std::string> deref_tail = {"shl si,1", "add si,ax", "mov ax,WORD PTR [si]"};
  const std::vector<std::string> drefb_tail = {"mov si,ax", "xor ax,ax", "mov al,BYTE PTR [si]"};
  // EQU stands for all the comparisons here, as they share one template row; their jumps are
  // checked in the next test.
  std::vector<Row> rows = {
      {DEREF,
       {"mov si,{X}", "shl si,1", "add si,ax", "mov ax,WORD PTR [si]"},
       {},
       {"shl ax,1", "pop si", "add si,ax", "mov ax,WORD PTR [si]"}},
      {DREFB,
       {"add ax,{X}", "mov si,ax", "xor ax,ax", "mov al,BYTE PTR [si]"},
       {},
       {"pop si", "add si,ax", "xor ax,ax", "mov al,BYTE PTR [si]"}},
      {NORM, {"mov dx,{X}", "shl dx,1", "add ax,dx"}, {}, {"shl ax,1", "pop dx", "add ax,dx"}},
      {MUL, {"mov cx,{X}", "imul cx"}, {"imul bx"}, {"pop cx", "imul cx"}},
      {DIV, {"mov cx,{X}", "cwd", "idiv cx"}, {"cwd", "idiv bx"}, {"pop cx", "xchg ax,cx", "cwd", "idiv cx"}},
      {MOD,
       {"mov cx,{X}", "xor dx,dx", "div cx", "mov ax,dx"},
       {"xor dx,dx", "div bx", "mov ax,dx"},
       {"pop cx", "xchg ax,cx", "xor dx,dx", "div cx", "mov ax,dx"}},
      {UMUL, {"mov cx,{X}", "mul cx"}, {"mul bx"}, {"pop cx", "mul cx"}},
      {UDIV,
       {"mov cx,{X}", "xor dx,dx", "div cx"},
       {"xor dx,dx", "div bx"},
       {"pop cx", "xchg ax,cx", "xor dx,dx", "div cx"}},
      {ADD, {"add ax,{X}"}, {}, {"pop dx", "add ax,dx"}},
      {NORMB, {"add ax,{X}"}, {}, {"pop dx", "add ax,dx"}},
      {SUB, {"sub ax,{X}"}, {}, {"pop dx", "xchg ax,dx", "sub ax,dx"}},
      {BAND, {"and ax,{X}"}, {}, {"pop dx", "and ax,dx"}},
      {BOR, {"or ax,{X}"}, {}, {"pop dx", "or ax,dx"}},
      {BXOR, {"xor ax,{X}"}, {}, {"pop dx", "xor ax,dx"}},
      {BSHL, {"mov cx,{X}", "shl ax,cl"}, {}, {"pop cx", "xchg ax,cx", "shl ax,cl"}},
      {BSHR, {"mov cx,{X}", "shr ax,cl"}, {}, {"pop cx", "xchg ax,cx", "shr ax,cl"}},
      {EQU,
       {"cmp ax,{X}", kTruth[0], kTruth[1], kTruth[2], kTruth[3]},
       {},
       {"pop dx", "cmp dx,ax", kTruth[0], kTruth[1], kTruth[2], kTruth[3]}},
  };
  // The second operand of each mode, and how objdump shows it.
  struct Mode {
    // The order matters: the index is the operand mode, and index 4 must be SELF for mode4 to be
    // used.
    Op op;
    uint16_t word;
    const char* shown;
  } modes[] = {{LDG, kA, "WORD PTR ds:0x100"},
               {LDL, 2, "WORD PTR [bp-0x4]"},
               {LDI, 3, "WORD PTR [bx+0x6]"},
               {NUM, 0x4321, "0x4321"},
               {SELF, 0, "bx"}};
  for (const Row& row : rows) {
    SCOPED_TRACE(name(row.op));
    for (int m = 0; m < 5; ++m) {
      SCOPED_TRACE(m);
      // The 7 is the first operand and its load is the one instruction skipped. The second stays
      // pending until the operator, which is what selects modes 0 to 4.
      std::string body = Builder().op(NUM, 7).op(modes[m].op, modes[m].word).op(row.op).bytes();
      auto expected = m == 4 && !row.mode4.empty() ? row.mode4 : expand(row.with_operand, modes[m].shown);
      EXPECT_EQ(translated(body, 1), expected);
    }
    SCOPED_TRACE(5);
    // NEG forces the 9 into AX, so the 7 has to go to the machine stack, which gives mode 5. The
    // four instructions skipped are mov, push, mov and neg.
    std::string body = Builder().op(NUM, 7).op(NUM, 9).op(NEG).op(row.op).bytes();
    EXPECT_EQ(translated(body, 4), row.mode5);
  }
}

TEST(Disassembly, RelationsFusedAndBuilt) {
  struct Relation {
    Op op;
    // Both jumps skip the near jmp that does the branching, so each is taken when the branch must
    // not be: for EQU, BRF goes on at je and BRT at jne.
    const char *with_brf, *with_brt;
  } relations[] = {{EQU, "je", "jne"},   {NEQU, "jne", "je"}, {LESS, "jl", "jge"},  {GRTR, "jg", "jle"},
                   {LTEQ, "jle", "jg"},  {GTEQ, "jge", "jl"}, {ULESS, "jb", "jae"}, {UGRTR, "ja", "jbe"},
                   {ULTEQ, "jbe", "ja"}, {UGTEQ, "jae", "jb"}};
  for (const Relation& r : relations) {
    SCOPED_TRACE(name(r.op));
    auto compare = [&](const Builder& tail) {
      // The label stands before the load so that the branch goes backwards over known sizes: mov 4
      // bytes, cmp 4, short jump 2, which makes "jmp $-10". The load of the local is the
      // instruction skipped.
      return translated(Builder().op(CLAB, 20).op(LDL, 1).op(NUM, 3).op(r.op).raw(tail.bytes()).bytes(), 1);
    };
    EXPECT_EQ(compare(Builder().op(BRF, 20)),
              (std::vector<std::string>{"cmp ax,0x3", std::string(r.with_brf) + " $+5", "jmp $-10"}));
    EXPECT_EQ(compare(Builder().op(BRT, 20)),
              (std::vector<std::string>{"cmp ax,0x3", std::string(r.with_brt) + " $+5", "jmp $-10"}));
    // With no branch behind it the relation must leave a value in AX. The BRT jump then leads to
    // the xor that makes it 0, and POP adds no code of its own.
    EXPECT_EQ(compare(Builder().op(POP)),
              (std::vector<std::string>{"cmp ax,0x3", std::string(r.with_brt) + " $+7", "mov ax,0xffff",
                                        "jmp $+4", "xor ax,ax"}));
  }
}

}  // namespace
}  // namespace vek::codegen::test
