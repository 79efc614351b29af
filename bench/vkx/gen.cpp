// Writes the benchmark programs as Vcode on standard output:
//   gen sieve N   the byte sieve over 8191 flags, N rounds; writes the count
//   gen fib N     recursive Fibonacci of N; writes fib(N) mod 65536
// Each program writes its result as one word (low byte first).
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <string>

#include "vcode/vcode.h"

using namespace vek::vcode;

namespace {

// Builds a Vcode program in memory and writes it out in one piece. start() lays down the shared
// beginning, which jumps to kMain; sieve() or fib() then adds its procedure at kProc and, at
// kMain, the code that calls it. finish() must come last, when the result is in RR. The labels
// here stay below 20, where the programs' own labels begin.
constexpr uint16_t kResult = 10, kFlags = 11, kMain = 12;

// INIT, vek_write, the result word; jumps to the main code.
Builder start() {
  Builder b;
  b.op(INIT, 7, 0).op(DATA, 0).name(IPROC, 1, "vek_write").op(CMAP, 3, 2);
  b.op(DLAB, kResult).op(VEC, 1).op(JUMP, kMain);
  return b;
}

// Writes RR and halts.
void finish(Builder& b) {
  // CLEAN 0 brings RR onto the stack without dropping arguments, so that SAVG can store it. The
  // four values pushed next are the arguments of the call, which CLEAN 4 removes.
  b.op(CLEAN, 0).op(SAVG, kResult).op(NUM, 1).op(LDGV, kResult).op(NUM, 2).op(NUM, 0);
  b.op(ICALL, 1).op(CLEAN, 4).op(HALT, 0);
}

std::string sieve(uint16_t rounds) {
  enum : uint16_t {
    kProc = 20,
    kRound,
    kFill,
    kFillDone,
    kScan,
    kScanDone,
    kStrike,
    kStrikeDone,
    kNext,
    kDone
  };
  // Numbered 1 to 5, matching the STACK 5 that reserves them and the STACK -5 that releases them;
  // a new local changes all three.
  enum : uint16_t { kIter = 1, kI, kCount, kPrime, kK };  // locals
  constexpr uint16_t kSize = 8191;
  Builder b = start();
  // VEC counts words, so the odd number of byte flags is rounded up: (8191 + 1) / 2 = 4096 words.
  b.op(DLAB, kFlags).op(VEC, (kSize + 1) / 2);
  b.op(CLAB, kProc).op(HDR).op(HINT, 0).op(STACK, 5);
  b.op(NUM, 0).op(SAVL, kIter);
  b.op(CLAB, kRound).op(LDL, kIter).op(NUM, rounds).op(UNEXT, kDone);
  b.op(NUM, 0).op(SAVL, kCount).op(NUM, 0).op(SAVL, kI);
  b.op(CLAB, kFill).op(LDL, kI).op(NUM, kSize).op(UNEXT, kFillDone);
  b.op(LDGV, kFlags).op(LDL, kI).op(NORMB).op(NUM, 1).op(STORB);
  b.op(INCL, kI, 1).op(JUMP, kFill);
  b.op(CLAB, kFillDone).op(NUM, 0).op(SAVL, kI);
  b.op(CLAB, kScan).op(LDL, kI).op(NUM, kSize).op(UNEXT, kScanDone);
  b.op(LDGV, kFlags).op(LDL, kI).op(DREFB).op(BRF, kNext);
  // prime = i + i + 3, so index 0 stands for 3.
  b.op(LDL, kI).op(LDL, kI).op(ADD).op(NUM, 3).op(ADD).op(SAVL, kPrime);
  b.op(LDL, kI).op(LDL, kPrime).op(ADD).op(SAVL, kK);
  b.op(CLAB, kStrike).op(LDL, kK).op(NUM, kSize).op(UNEXT, kStrikeDone);
  b.op(LDGV, kFlags).op(LDL, kK).op(NORMB).op(NUM, 0).op(STORB);
  b.op(LDL, kK).op(LDL, kPrime).op(ADD).op(SAVL, kK).op(JUMP, kStrike);
  b.op(CLAB, kStrikeDone).op(INCL, kCount, 1);
  b.op(CLAB, kNext).op(INCL, kI, 1).op(JUMP, kScan);
  b.op(CLAB, kScanDone).op(INCL, kIter, 1).op(JUMP, kRound);
  // POP moves the count to RR before the locals are released.
  b.op(CLAB, kDone).op(LDL, kCount).op(POP).op(STACK, static_cast<uint16_t>(-5)).op(END);
  b.op(CLAB, kMain).op(CALL, kProc);
  finish(b);
  return b.bytes();
}

std::string fib(uint16_t n) {
  enum : uint16_t { kProc = 20, kRecurse };
  Builder b = start();
  b.op(CLAB, kProc).op(HDR).op(HINT, 1);
  // The argument is at offset -2 from the frame, which as a 16-bit operand is 65534.
  b.op(LDL, static_cast<uint16_t>(-2)).op(NUM, 2).op(LESS).op(BRF, kRecurse);
  b.op(LDL, static_cast<uint16_t>(-2)).op(POP).op(END);
  b.op(CLAB, kRecurse);
  // The first result stays on the stack during the second call, and ADD then takes both.
  b.op(LDL, static_cast<uint16_t>(-2)).op(NUM, 1).op(SUB).op(CALL, kProc).op(CLEAN, 1);
  b.op(LDL, static_cast<uint16_t>(-2)).op(NUM, 2).op(SUB).op(CALL, kProc).op(CLEAN, 1);
  b.op(ADD).op(POP).op(END);
  // CLEAN 1 drops the argument but leaves the result on the stack; POP returns it to RR, where
  // finish() expects it. The sieve's call has no argument and needs neither.
  b.op(CLAB, kMain).op(NUM, n).op(CALL, kProc).op(CLEAN, 1).op(POP);
  finish(b);
  return b.bytes();
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 3) {
    const char usage[] = "usage: gen sieve|fib N\n";
    return write(2, usage, sizeof usage - 1) < 0 ? 2 : 2;
  }
  // Keeps the low 16 bits, so 65537 becomes 1.
  auto n = static_cast<uint16_t>(std::atoi(argv[2]));
  std::string code;
  if (!std::strcmp(argv[1], "sieve"))
    code = sieve(n);
  else if (!std::strcmp(argv[1], "fib"))
    code = fib(n);
  else
    return 2;
  // A partial write also counts as failure, since a truncated program is of no use.
  return write(1, code.data(), code.size()) == static_cast<ssize_t>(code.size()) ? 0 : 1;
}
