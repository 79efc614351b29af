// Every message with its line number and detail. An error of any kind
// leaves standard output empty and the exit status 1.
#include <string>

#include "asm86/test/vs86.h"

namespace vek::asm86::test {
namespace {

// Feeds faulty sources to vs86 and compares standard error, standard output and exit status
// exactly. Tables of Failure rows go through expect_failures, which starts the tool afresh for
// each row, so no row depends on another. Checks that need a NUL byte, a generated line or special
// standard streams call vs86 or the harness directly. Messages are compared as whole text,
// including their order and the "\r\n" ends, so a change of wording in the tool must be made here
// too.
struct Failure {
  // Passed on as it stands, with no newline added, so a row can also test a source that ends in
  // the middle of a line.
  const char* source;
  // The complete standard error, not a part to search for: an additional message makes the row
  // fail.
  const char* err;
};

// N is deduced from the array, so a row can be added to a table without keeping a count.
template <size_t N>
void expect_failures(const Failure (&cases)[N]) {
  for (const Failure& c : cases) {
    // The expectations below don't stop the loop, so several rows can fail in one run; the trace
    // tells which source each failure belongs to.
    SCOPED_TRACE(c.source);
    auto r = vs86(c.source);
    EXPECT_EQ(r.err, c.err);
    EXPECT_EQ(r.out, "");
    EXPECT_EQ(r.status, 1);
  }
}

TEST(Messages, FatalStopAtOnce) {
  const Failure cases[] = {
      {"nop\ndb \"abc", "VS86: 2: unexpected EOF\r\nterminating.\r\n"},
      {"db \"a\\", "VS86: 1: unexpected EOF\r\nterminating.\r\n"},
      {"nop\nmov ax, #1\nmov\n", "VS86: 2: bad input character: 23\r\nterminating.\r\n"},
      {"db 1 ( 2", "VS86: 1: bad input character: 28\r\nterminating.\r\n"},
      {"nop \xC3\xA9", "VS86: 1: bad input character: C3\r\nterminating.\r\n"},
      {"db 0 * 16384\nnop", "VS86: 2: text segment overflow\r\nterminating.\r\n"},
      {"dw 0 * 8193", "VS86: 1: text segment overflow\r\nterminating.\r\n"},
      {".bss\ndb * 32000\ndb * 1", "VS86: 3: BSS overflow\r\nterminating.\r\n"},
      {".bss\ndw * 16001", "VS86: 2: BSS overflow\r\nterminating.\r\n"},
      // errors before the fatal one are reported too
      {"mov ax\ndb \"", "VS86: 1: ',' expected\r\nVS86: 2: unexpected EOF\r\nterminating.\r\n"},
  };
  expect_failures(cases);
  // The explicit length 9 keeps the final NUL in the source; taken as a plain C string, as in the
  // table, the text would end before it.
  auto r = vs86(std::string_view("mov\nnop \0", 9));
  EXPECT_EQ(r.err, "VS86: 1: operand expected\r\nVS86: 2: bad input character: 00\r\nterminating.\r\n");
  EXPECT_EQ(r.status, 1);
}

TEST(Messages, LineTooLong) {
  // 128 characters of tokens are allowed, punctuation counted, blanks not
  std::string ones;
  // Each turn adds two counted characters, the comma and the digit; the blank is free. 62 turns
  // give 124.
  for (int i = 0; i < 62; ++i) ones += ", 1";
  auto r = vs86("db 10" + ones + "\n");  // 2 + 2 + 62 commas + 62 digits
  EXPECT_EQ(r.err, "");
  // One byte for the 10 and one for each of the 62 ones.
  EXPECT_EQ(r.out.size(), 63u);
  // One digit more makes 129 characters. The nop before it puts the long line second, which the
  // message must show.
  r = vs86("nop\ndb 100" + ones + "\n");
  EXPECT_EQ(r.err, "VS86: 2: line too long\r\nterminating.\r\n");
  EXPECT_EQ(r.out, "");
  // The colon counts as well: 127 letters and the colon make exactly 128, and one letter more in
  // the next source goes over.
  r = vs86(std::string(127, 'n') + ":\n");
  EXPECT_EQ(r.err, "");
  r = vs86(std::string(128, 'n') + ":\n");
  EXPECT_EQ(r.err, "VS86: 1: line too long\r\nterminating.\r\n");
}

// These errors are not fatal, so the expected text has no "terminating." line.
TEST(Messages, StatementsAndLabels) {
  // Mnemonics are matched in lower case: MOV is taken for a name that lacks its colon, and so is
  // foo before equ. An equ on a line of its own applies to the label before it, which is why "equ
  // 2" after "x: equ 1" is a duplicate and "equ 5" without any label is refused.
  const Failure cases[] = {
      {"db 'ab'", "VS86: 1: missing `''\r\n"},
      {"nop\nmov al, 'a", "VS86: 2: missing `''\r\n"},
      {"mov al, '", "VS86: 1: missing `''\r\n"},
      {"nop nop", "VS86: 1: end of line expected\r\n"},
      {"mov ax, bx cx", "VS86: 1: end of line expected\r\n"},
      {".bss x", "VS86: 1: end of line expected\r\n"},
      {"db 1 2", "VS86: 1: end of line expected\r\n"},
      {"x: equ 1 2", "VS86: 1: end of line expected\r\n"},
      {"5", "VS86: 1: bad statement\r\n"},
      {", nop", "VS86: 1: bad statement\r\n"},
      {"x: y", "VS86: 1: bad statement\r\n"},
      {"x: 1", "VS86: 1: bad statement\r\n"},
      {".bss\nnop", "VS86: 2: bad statement\r\n"},
      {".x: nop", "VS86: 1: bad label\r\n"},
      {"foo", "VS86: 1: missing ':'\r\n"},
      {"MOV ax, bx", "VS86: 1: missing ':'\r\n"},
      {"foo equ 5", "VS86: 1: missing ':'\r\n"},
      {"x: nop\nx: nop", "VS86: 2: duplicate symbol\r\n"},
      {"x: equ 1\nequ 2", "VS86: 2: duplicate symbol\r\n"},
      // an equ after the label's references were completed with its position
      {"jmp x\nx:\nnop\nequ 5", "VS86: 4: duplicate symbol\r\n"},
      {"equ 5", "VS86: 1: missing label\r\n"},
      {"x: equ y", "VS86: 1: invalid number\r\n"},
      {"x: equ", "VS86: 1: invalid number\r\n"},
      {".text x", "VS86: 1: invalid number\r\n"},
      {"db -x", "VS86: 1: invalid number\r\n"},
      {"db $", "VS86: 1: invalid number\r\n"},
      {"mov ax, $g", "VS86: 1: invalid number\r\n"},
  };
  expect_failures(cases);
}

TEST(Messages, Operands) {
  const Failure cases[] = {
      {"mov", "VS86: 1: operand expected\r\n"},
      {"mov ax,", "VS86: 1: operand expected\r\n"},
      {"inc ,", "VS86: 1: operand expected\r\n"},
      {"push", "VS86: 1: operand expected\r\n"},
      {"int", "VS86: 1: operand expected\r\n"},
      {"mov ax bx", "VS86: 1: ',' expected\r\n"},
      {"shl ax", "VS86: 1: ',' expected\r\n"},
      {"mov ax, bl", "VS86: 1: bad operand(s)\r\n"},
      {"mov al, offset x\nx:", "VS86: 1: bad operand(s)\r\n"},
      {"add al, @x\nx:", "VS86: 1: bad operand(s)\r\n"},
      {"mov ds, es", "VS86: 1: bad operand(s)\r\n"},
      {"mov ds, al", "VS86: 1: bad operand(s)\r\n"},
      {"mov ds, 5", "VS86: 1: bad operand(s)\r\n"},
      {"add ax, ds", "VS86: 1: bad operand(s)\r\n"},
      {"mov [bx], [si]", "VS86: 1: bad operand(s)\r\n"},
      {"mov 5, ax", "VS86: 1: bad operand(s)\r\n"},
      {"mov [bx], offset x\nx:", "VS86: 1: bad operand(s)\r\n"},
      {"var: equ 1\nsub var, 1", "VS86: 2: bad operand(s)\r\n"},
      {"var: equ 1\nmov var, offset var", "VS86: 2: bad operand(s)\r\n"},
      {"test [bx], 1", "VS86: 1: bad operand(s)\r\n"},
      {"var: equ 1\ntest var, ax", "VS86: 2: bad operand(s)\r\n"},
      {"test ax, offset x\nx:", "VS86: 1: bad operand(s)\r\n"},
      {"xchg ax, 5", "VS86: 1: bad operand(s)\r\n"},
      {"xchg [bx], 1", "VS86: 1: bad operand(s)\r\n"},
      {"mov ax, [ax]", "VS86: 1: bad operand(s)\r\n"},
      {"mov ax, [si+bx]", "VS86: 1: bad operand(s)\r\n"},
      {"mov ax, [bx+si+2]", "VS86: 1: bad operand(s)\r\n"},
      {"mov ax, [bx+si]+2", "VS86: 1: bad operand(s)\r\n"},
      {"mov ax, [bx+x]", "VS86: 1: bad operand(s)\r\n"},
      {"mov ax, [bx", "VS86: 1: bad operand(s)\r\n"},
      {"mov ax, []", "VS86: 1: bad operand(s)\r\n"},
      {"mov ax, \"a\"", "VS86: 1: bad operand(s)\r\n"},
      {"mov ax, bx+1", "VS86: 1: bad operand(s)\r\n"},
      {"shl ax, 2", "VS86: 1: bad operand(s)\r\n"},
      {"shl ax, cx", "VS86: 1: bad operand(s)\r\n"},
      {"inc 5", "VS86: 1: bad operand(s)\r\n"},
      {"push al", "VS86: 1: bad operand(s)\r\n"},
      {"push 5", "VS86: 1: bad operand(s)\r\n"},
      {"pop [bx]", "VS86: 1: bad operand(s)\r\n"},
      {"int ax", "VS86: 1: bad operand(s)\r\n"},
      {"call al", "VS86: 1: bad operand(s)\r\n"},
      {"call byte [bx]", "VS86: 1: bad operand(s)\r\n"},
      {"jmp 5", "VS86: 1: bad operand(s)\r\n"},
      {"jmp offset x\nx:", "VS86: 1: bad operand(s)\r\n"},
      {"mov al, 256", "VS86: 1: value too big: 256\r\n"},
      {"mov al, -128", "VS86: 1: value too big: -128\r\n"},
      {"mov byte [bx], - 200", "VS86: 1: value too big: -200\r\n"},
      {"mov al, 200+100", "VS86: 1: value too big: 200+100\r\n"},
      {"var: equ 1\ncmp byte var, 300", "VS86: 2: value too big: 300\r\n"},
      {"mov ax, -32769", "VS86: 1: value too big: -32769\r\n"},
      {"mov ax, 65535 + 1", "VS86: 1: value too big: 65535+1\r\n"},
      {"mov ax, [bp+70000]", "VS86: 1: value too big: 70000\r\n"},
      {"int 256", "VS86: 1: value too big: 256\r\n"},
      {"int -1", "VS86: 1: value too big: -1\r\n"},
      {"db 256", "VS86: 1: value too big: 256\r\n"},
      {"db -129", "VS86: 1: value too big: -129\r\n"},
      {"dw $10000", "VS86: 1: value too big: $10000\r\n"},
      {"je ax", "VS86: 1: invalid indirect branch\r\n"},
      {"loop [bx]", "VS86: 1: invalid indirect branch\r\n"},
      {"jz _x\n_x:", "VS86: 1: invalid indirect branch\r\n"},
      {"jcxz 5", "VS86: 1: invalid indirect branch\r\n"},
      {"mov ax, x + y\nx:\ny:", "VS86: 1: bad offset\r\n"},
      {"mov ax, x +\nx:", "VS86: 1: bad offset\r\n"},
      {"dw offset x + y\nx:\ny:", "VS86: 1: bad offset\r\n"},
      {"mov ax, [bp+@nothing]", "VS86: 1: undefined symbol: nothing\r\n"},
      {"mov ax, [bp+@later]\nlater:", "VS86: 1: undefined symbol: later\r\n"},
      {"mov ax, [bp+@5]", "VS86: 1: symbol expected\r\n"},
      {"mov ax, offset", "VS86: 1: symbol expected\r\n"},
  };
  expect_failures(cases);
}

TEST(Messages, DataItems) {
  // Outside .bss an item needs a value, and a repeat count may follow a number but not a string or
  // an offset. Inside .bss it is the reverse: a value is refused and the count is required.
  const Failure cases[] = {
      {"db offset 5", "VS86: 1: symbol expected\r\n"},
      {"dw @", "VS86: 1: symbol expected\r\n"},
      {"db x\nx:", "VS86: 1: initializer expected\r\n"},
      {"db", "VS86: 1: initializer expected\r\n"},
      {"db 1,", "VS86: 1: initializer expected\r\n"},
      {"dw * 3", "VS86: 1: initializer expected\r\n"},
      {"db \"ab\" * 2", "VS86: 1: non-BSS object is not repeatable\r\n"},
      {"dw offset x * 2\nx:", "VS86: 1: non-BSS object is not repeatable\r\n"},
      {".bss\ndb 5", "VS86: 2: `* COUNT' expected\r\n"},
      {".bss\ndw", "VS86: 2: `* COUNT' expected\r\n"},
      {"db 1 * x", "VS86: 1: bad repeat count\r\n"},
      {"db 1 * -1", "VS86: 1: bad repeat count\r\n"},
      {".bss\ndb * x", "VS86: 2: bad repeat count\r\n"},
  };
  expect_failures(cases);
}

TEST(Messages, ReferencesAtTheEnd) {
  const Failure cases[] = {
      // the line number at the end counts every line end
      {"jmp nowhere\n", "VS86: 2: undefined symbol: nowhere\r\n"},
      {"jmp a\ncall b\nje a", "VS86: 3: undefined symbol: a\r\nVS86: 3: undefined symbol: b\r\n"},
      {"je x\ndb 0 * 200\nx:\n\nnop", "VS86: 3: short branch out of range\r\n"},
      {"x: db 0 * 200\nje x", "VS86: 2: short branch out of range\r\n"},
      {"je x\nx: equ $1000", "VS86: 2: short branch out of range\r\n"},
      // assembly goes on after an error: every error is reported
      {"mov ax\nnop\nmov bx\njmp nowhere\n",
       "VS86: 1: ',' expected\r\nVS86: 3: ',' expected\r\nVS86: 5: undefined symbol: nowhere\r\n"},
  };
  expect_failures(cases);
}

TEST(Messages, OutputAndInputFailures) {
  std::string tool = vek::test::tool("vs86");
  // The shell takes the argument after the script as $0, so the tool's path needs no quoting
  // inside the script. Through exec the tool replaces the shell, and the status is its own. Each
  // write to /dev/full fails for lack of space.
  auto r = vek::test::run({"/bin/sh", "-c", "exec \"$0\" >/dev/full", tool}, "nop\nret\n");
  EXPECT_EQ(r.err, "VS86: 3: failed to write text segment\r\nterminating.\r\n");
  EXPECT_EQ(r.status, 1);
  // A reader that has gone is a failed write too, not a silent end.
  vek::test::RunOptions closed;
  closed.output = vek::test::Output::ReaderGone;
  r = vek::test::run({tool}, "nop\nret\n", closed);
  EXPECT_EQ(r.err, "VS86: 3: failed to write text segment\r\nterminating.\r\n");
  EXPECT_EQ(r.status, 1);
  // Writing to a pipe without a reader raises SIGPIPE, which by default kills the process before
  // it can print a message; the tool must report the failure and exit instead.
  EXPECT_FALSE(r.signaled);
  // Opening the root directory as standard input succeeds, but reading from it fails, so this
  // reaches the read error and not an empty source.
  r = vek::test::run({"/bin/sh", "-c", "exec \"$0\" </", tool});
  EXPECT_EQ(r.err, "VS86: 1: failed to read source\r\nterminating.\r\n");
  EXPECT_EQ(r.out, "");
  EXPECT_EQ(r.status, 1);
}

}  // namespace
}  // namespace vek::asm86::test
