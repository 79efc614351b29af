// Every message with its line number and detail. An error of any kind
// leaves standard output empty and the exit status 1.
#include <string>

#include "asm86/test/vs86.h"

namespace vek::asm86::test {
namespace {

struct Failure {
  const char* source;
  const char* err;
};

template <size_t N>
void expect_failures(const Failure (&cases)[N]) {
  for (const Failure& c : cases) {
    SCOPED_TRACE(c.source);
    auto r = vs86(c.source);
    EXPECT_EQ(r.err, c.err);
    EXPECT_EQ(r.out, "");
    EXPECT_EQ(r.status, 1);
  }
}

TEST(Messages, FatalStopAtOnce) {
  const Failure cases[] = {
      {"nop\ndb \"abc", "VS86: 2: unexpected EOF\nterminating.\n"},
      {"db \"a\\", "VS86: 1: unexpected EOF\nterminating.\n"},
      {"nop\nmov ax, #1\nmov\n", "VS86: 2: bad input character: 23\nterminating.\n"},
      {"db 1 ( 2", "VS86: 1: bad input character: 28\nterminating.\n"},
      {"nop \xC3\xA9", "VS86: 1: bad input character: C3\nterminating.\n"},
      {"db 0 * 16384\nnop", "VS86: 2: text segment overflow\nterminating.\n"},
      {"dw 0 * 8193", "VS86: 1: text segment overflow\nterminating.\n"},
      {".bss\ndb * 32000\ndb * 1", "VS86: 3: BSS overflow\nterminating.\n"},
      {".bss\ndw * 16001", "VS86: 2: BSS overflow\nterminating.\n"},
      // errors before the fatal one are reported too
      {"mov ax\ndb \"", "VS86: 1: ',' expected\nVS86: 2: unexpected EOF\nterminating.\n"},
  };
  expect_failures(cases);
  auto r = vs86(std::string_view("mov\nnop \0", 9));
  EXPECT_EQ(r.err, "VS86: 1: operand expected\nVS86: 2: bad input character: 00\nterminating.\n");
  EXPECT_EQ(r.status, 1);
}

TEST(Messages, LineTooLong) {
  // 128 characters of tokens are allowed, punctuation counted, blanks not
  std::string ones;
  for (int i = 0; i < 62; ++i) ones += ", 1";
  auto r = vs86("db 10" + ones + "\n");  // 2 + 2 + 62 commas + 62 digits
  EXPECT_EQ(r.err, "");
  EXPECT_EQ(r.out.size(), 63u);
  r = vs86("nop\ndb 100" + ones + "\n");
  EXPECT_EQ(r.err, "VS86: 2: line too long\nterminating.\n");
  EXPECT_EQ(r.out, "");
  r = vs86(std::string(127, 'n') + ":\n");
  EXPECT_EQ(r.err, "");
  r = vs86(std::string(128, 'n') + ":\n");
  EXPECT_EQ(r.err, "VS86: 1: line too long\nterminating.\n");
}

TEST(Messages, StatementsAndLabels) {
  const Failure cases[] = {
      {"db 'ab'", "VS86: 1: missing `''\n"},
      {"nop\nmov al, 'a", "VS86: 2: missing `''\n"},
      {"mov al, '", "VS86: 1: missing `''\n"},
      {"nop nop", "VS86: 1: end of line expected\n"},
      {"mov ax, bx cx", "VS86: 1: end of line expected\n"},
      {".bss x", "VS86: 1: end of line expected\n"},
      {"db 1 2", "VS86: 1: end of line expected\n"},
      {"x: equ 1 2", "VS86: 1: end of line expected\n"},
      {"5", "VS86: 1: bad statement\n"},
      {", nop", "VS86: 1: bad statement\n"},
      {"x: y", "VS86: 1: bad statement\n"},
      {"x: 1", "VS86: 1: bad statement\n"},
      {".bss\nnop", "VS86: 2: bad statement\n"},
      {".x: nop", "VS86: 1: bad label\n"},
      {"foo", "VS86: 1: missing ':'\n"},
      {"MOV ax, bx", "VS86: 1: missing ':'\n"},
      {"foo equ 5", "VS86: 1: missing ':'\n"},
      {"x: nop\nx: nop", "VS86: 2: duplicate symbol\n"},
      {"x: equ 1\nequ 2", "VS86: 2: duplicate symbol\n"},
      // an equ after the label's references were completed with its position
      {"jmp x\nx:\nnop\nequ 5", "VS86: 4: duplicate symbol\n"},
      {"equ 5", "VS86: 1: missing label\n"},
      {"x: equ y", "VS86: 1: invalid number\n"},
      {"x: equ", "VS86: 1: invalid number\n"},
      {".text x", "VS86: 1: invalid number\n"},
      {"db -x", "VS86: 1: invalid number\n"},
      {"db $", "VS86: 1: invalid number\n"},
      {"mov ax, $g", "VS86: 1: invalid number\n"},
  };
  expect_failures(cases);
}

TEST(Messages, Operands) {
  const Failure cases[] = {
      {"mov", "VS86: 1: operand expected\n"},
      {"mov ax,", "VS86: 1: operand expected\n"},
      {"inc ,", "VS86: 1: operand expected\n"},
      {"push", "VS86: 1: operand expected\n"},
      {"int", "VS86: 1: operand expected\n"},
      {"mov ax bx", "VS86: 1: ',' expected\n"},
      {"shl ax", "VS86: 1: ',' expected\n"},
      {"mov ax, bl", "VS86: 1: bad operand(s)\n"},
      {"mov al, offset x\nx:", "VS86: 1: bad operand(s)\n"},
      {"add al, @x\nx:", "VS86: 1: bad operand(s)\n"},
      {"mov ds, es", "VS86: 1: bad operand(s)\n"},
      {"mov ds, al", "VS86: 1: bad operand(s)\n"},
      {"mov ds, 5", "VS86: 1: bad operand(s)\n"},
      {"add ax, ds", "VS86: 1: bad operand(s)\n"},
      {"mov [bx], [si]", "VS86: 1: bad operand(s)\n"},
      {"mov 5, ax", "VS86: 1: bad operand(s)\n"},
      {"mov [bx], offset x\nx:", "VS86: 1: bad operand(s)\n"},
      {"var: equ 1\nsub var, 1", "VS86: 2: bad operand(s)\n"},
      {"var: equ 1\nmov var, offset var", "VS86: 2: bad operand(s)\n"},
      {"test [bx], 1", "VS86: 1: bad operand(s)\n"},
      {"var: equ 1\ntest var, ax", "VS86: 2: bad operand(s)\n"},
      {"test ax, offset x\nx:", "VS86: 1: bad operand(s)\n"},
      {"xchg ax, 5", "VS86: 1: bad operand(s)\n"},
      {"xchg [bx], 1", "VS86: 1: bad operand(s)\n"},
      {"mov ax, [ax]", "VS86: 1: bad operand(s)\n"},
      {"mov ax, [si+bx]", "VS86: 1: bad operand(s)\n"},
      {"mov ax, [bx+si+2]", "VS86: 1: bad operand(s)\n"},
      {"mov ax, [bx+si]+2", "VS86: 1: bad operand(s)\n"},
      {"mov ax, [bx+x]", "VS86: 1: bad operand(s)\n"},
      {"mov ax, [bx", "VS86: 1: bad operand(s)\n"},
      {"mov ax, []", "VS86: 1: bad operand(s)\n"},
      {"mov ax, \"a\"", "VS86: 1: bad operand(s)\n"},
      {"mov ax, bx+1", "VS86: 1: bad operand(s)\n"},
      {"shl ax, 2", "VS86: 1: bad operand(s)\n"},
      {"shl ax, cx", "VS86: 1: bad operand(s)\n"},
      {"inc 5", "VS86: 1: bad operand(s)\n"},
      {"push al", "VS86: 1: bad operand(s)\n"},
      {"push 5", "VS86: 1: bad operand(s)\n"},
      {"pop [bx]", "VS86: 1: bad operand(s)\n"},
      {"int ax", "VS86: 1: bad operand(s)\n"},
      {"call al", "VS86: 1: bad operand(s)\n"},
      {"call byte [bx]", "VS86: 1: bad operand(s)\n"},
      {"jmp 5", "VS86: 1: bad operand(s)\n"},
      {"jmp offset x\nx:", "VS86: 1: bad operand(s)\n"},
      {"mov al, 256", "VS86: 1: value too big: 256\n"},
      {"mov al, -128", "VS86: 1: value too big: -128\n"},
      {"mov byte [bx], - 200", "VS86: 1: value too big: -200\n"},
      {"mov al, 200+100", "VS86: 1: value too big: 200+100\n"},
      {"var: equ 1\ncmp byte var, 300", "VS86: 2: value too big: 300\n"},
      {"mov ax, -32769", "VS86: 1: value too big: -32769\n"},
      {"mov ax, 65535 + 1", "VS86: 1: value too big: 65535+1\n"},
      {"mov ax, [bp+70000]", "VS86: 1: value too big: 70000\n"},
      {"int 256", "VS86: 1: value too big: 256\n"},
      {"int -1", "VS86: 1: value too big: -1\n"},
      {"db 256", "VS86: 1: value too big: 256\n"},
      {"db -129", "VS86: 1: value too big: -129\n"},
      {"dw $10000", "VS86: 1: value too big: $10000\n"},
      {"je ax", "VS86: 1: invalid indirect branch\n"},
      {"loop [bx]", "VS86: 1: invalid indirect branch\n"},
      {"jz _x\n_x:", "VS86: 1: invalid indirect branch\n"},
      {"jcxz 5", "VS86: 1: invalid indirect branch\n"},
      {"mov ax, x + y\nx:\ny:", "VS86: 1: bad offset\n"},
      {"mov ax, x +\nx:", "VS86: 1: bad offset\n"},
      {"dw offset x + y\nx:\ny:", "VS86: 1: bad offset\n"},
      {"mov ax, [bp+@nothing]", "VS86: 1: undefined symbol: nothing\n"},
      {"mov ax, [bp+@later]\nlater:", "VS86: 1: undefined symbol: later\n"},
      {"mov ax, [bp+@5]", "VS86: 1: symbol expected\n"},
      {"mov ax, offset", "VS86: 1: symbol expected\n"},
  };
  expect_failures(cases);
}

TEST(Messages, DataItems) {
  const Failure cases[] = {
      {"db offset 5", "VS86: 1: symbol expected\n"},
      {"dw @", "VS86: 1: symbol expected\n"},
      {"db x\nx:", "VS86: 1: initializer expected\n"},
      {"db", "VS86: 1: initializer expected\n"},
      {"db 1,", "VS86: 1: initializer expected\n"},
      {"dw * 3", "VS86: 1: initializer expected\n"},
      {"db \"ab\" * 2", "VS86: 1: non-BSS object is not repeatable\n"},
      {"dw offset x * 2\nx:", "VS86: 1: non-BSS object is not repeatable\n"},
      {".bss\ndb 5", "VS86: 2: `* COUNT' expected\n"},
      {".bss\ndw", "VS86: 2: `* COUNT' expected\n"},
      {"db 1 * x", "VS86: 1: bad repeat count\n"},
      {"db 1 * -1", "VS86: 1: bad repeat count\n"},
      {".bss\ndb * x", "VS86: 2: bad repeat count\n"},
  };
  expect_failures(cases);
}

TEST(Messages, ReferencesAtTheEnd) {
  const Failure cases[] = {
      // the line number at the end counts every line end
      {"jmp nowhere\n", "VS86: 2: undefined symbol: nowhere\n"},
      {"jmp a\ncall b\nje a", "VS86: 3: undefined symbol: a\nVS86: 3: undefined symbol: b\n"},
      {"je x\ndb 0 * 200\nx:\n\nnop", "VS86: 3: short branch out of range\n"},
      {"x: db 0 * 200\nje x", "VS86: 2: short branch out of range\n"},
      {"je x\nx: equ $1000", "VS86: 2: short branch out of range\n"},
      // assembly goes on after an error: every error is reported
      {"mov ax\nnop\nmov bx\njmp nowhere\n",
       "VS86: 1: ',' expected\nVS86: 3: ',' expected\nVS86: 5: undefined symbol: nowhere\n"},
  };
  expect_failures(cases);
}

TEST(Messages, OutputAndInputFailures) {
  std::string tool = vek::test::tool("vs86");
  auto r = vek::test::run({"/bin/sh", "-c", "exec \"$0\" >/dev/full", tool}, "nop\nret\n");
  EXPECT_EQ(r.err, "VS86: 3: failed to write text segment\nterminating.\n");
  EXPECT_EQ(r.status, 1);
  r = vek::test::run({"/bin/sh", "-c", "exec \"$0\" </", tool});
  EXPECT_EQ(r.err, "VS86: 1: failed to read source\nterminating.\n");
  EXPECT_EQ(r.out, "");
  EXPECT_EQ(r.status, 1);
}

}  // namespace
}  // namespace vek::asm86::test
