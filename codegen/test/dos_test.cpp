// Executables that run under DOSBox and print what they computed, with the
// test library of fixtures/testlib.s (vek_write, vek_exit). The main program
// also runs under vkx, which must print the same.
#include <gtest/gtest.h>

#include <functional>

#include "tests/dosbox/dosbox.h"
#include "codegen/test/support.h"

namespace vek::codegen::test {
namespace {

// Labels of the main program.
enum : uint16_t {
  kBuf = 2,
  kPutnum,
  kPutnumLoop,
  kFact,
  kFactOne,
  kSum,
  kSumTest,
  kSumExit,
  kMethod,
  kMethod2,
  kCountdown,
  kCountTest,
  kCountExit,
  kTwice,
  kLocalAddress,
  kIvarAddress,
  kG1 = 20,
  kG2,
  kObject,
  kVector,
  kIndex,
  kText,
  kVar,
  kBssRef,
  kForwardRef,
  kLater,
  kProcTable,
  kBssVar,
  kFirstFree = 40,
};
constexpr uint16_t kMinus(int v) { return static_cast<uint16_t>(v); }

// The linked-program frame with a procedure that prints an unsigned number
// and a blank, and the procedures and data the prints use.
class Program {
 public:
  Program() {
    head_.op(INIT, kVersion, 0).op(JUMP, 0).op(DATA, 0);
    head_.name(IPROC, 1, "vek_write").op(CMAP, 3, 2);
    head_.op(DLAB, kBuf).str(STR, "xxxxxx ");
    // putnum(n): digits from buf[5] down, then write(1, buf + i, 7 - i).
    head_.op(CLAB, kPutnum).op(HDR).op(HINT, 1).op(STACK, 1).op(NUM, 6).op(SAVL, 1);
    head_.op(CLAB, kPutnumLoop).op(INCL, 1, kMinus(-1));
    head_.op(LDGV, kBuf).op(LDL, 1).op(NORMB).op(LDL, kMinus(-2)).op(NUM, 10).op(MOD).op(NUM, '0');
    head_.op(ADD).op(STORB);
    head_.op(LDL, kMinus(-2)).op(NUM, 10).op(UDIV).op(SAVL, kMinus(-2));
    head_.op(LDL, kMinus(-2)).op(BRT, kPutnumLoop);
    head_.op(NUM, 1).op(LDGV, kBuf).op(LDL, 1).op(NORMB).op(NUM, 7).op(LDL, 1).op(SUB).op(NUM, 0);
    head_.op(ICALL, 1).op(CLEAN, 4).op(POP).op(STACK, kMinus(-1)).op(END);
  }
  Builder& head() { return head_; }
  // Prints the value of `expr` (one value on the Vcode stack).
  void print(const Builder& expr, uint16_t value) {
    body_.raw(expr.bytes()).op(CALL, kPutnum).op(CLEAN, 1).op(POP);
    expected_ += std::to_string(value) + " ";
  }
  void statement(const Builder& code) { body_.raw(code.bytes()); }
  void expect(const std::string& printed) { expected_ += printed; }
  uint16_t label() { return next_++; }
  const std::string& expected() const { return expected_; }
  std::string linked(uint16_t halt) const {
    Builder p;
    p.raw(head_.bytes()).op(CLAB, 1).op(HDR).op(HINT, 0).raw(body_.bytes()).op(END);
    p.op(CLAB, 0).op(CALL, 1).op(CLEAN, 0).op(POP).op(HALT, halt);
    return p.bytes();
  }

 private:
  Builder head_, body_;
  std::string expected_;
  uint16_t next_ = kFirstFree;
};

Builder nums(uint16_t a, uint16_t b, Op op) { return std::move(Builder().op(NUM, a).op(NUM, b).op(op)); }
// (a + 0) op (b + 0): both operands computed, so the operator finds the first
// on the machine stack and the second in AX.
Builder computed(uint16_t a, uint16_t b, Op op) {
  return std::move(Builder().op(NUM, a).op(NUM, 0).op(ADD).op(NUM, b).op(NUM, 0).op(ADD).op(op));
}

void procedures_and_data(Builder& h) {
  h.op(DLAB, kG1).op(DATA, 1000).op(DLAB, kG2).op(DATA, 7);
  h.op(DLAB, kObject).op(DATA, 50).op(DATA, 60);
  h.op(DLAB, kVector).op(DATA, 11).op(DATA, 22).op(DATA, 33).op(DLAB, kIndex).op(DATA, 1);
  h.op(DLAB, kText).str(STR, "ABC").op(DLAB, kVar).op(DATA, 0);
  h.op(DLAB, kBssRef).op(DREF, kBssVar).op(DLAB, kForwardRef).op(DREF, kLater);
  h.op(DLAB, kProcTable).op(CREF, kTwice);
  h.op(DLAB, kBssVar).op(VEC, 2).op(DLAB, kLater).op(DATA, 4321);
  // fact(n), recursive
  h.op(CLAB, kFact).op(HDR).op(HINT, 1).op(LDL, kMinus(-2)).op(NUM, 1).op(GRTR).op(BRF, kFactOne);
  h.op(LDL, kMinus(-2)).op(LDL, kMinus(-2)).op(NUM, 1).op(SUB).op(CALL, kFact).op(CLEAN, 1).op(MUL);
  h.op(POP).op(END).op(CLAB, kFactOne).op(NUM, 1).op(POP).op(END);
  // sum(n) of 1 .. n, in a counting loop
  h.op(CLAB, kSum).op(HDR).op(HINT, 1).op(STACK, 2).op(NUM, 0).op(SAVL, 1).op(NUM, 1).op(SAVL, 2);
  h.op(CLAB, kSumTest).op(LDL, 2).op(LDL, kMinus(-2)).op(NUM, 1).op(ADD).op(UNEXT, kSumExit);
  h.op(LDL, 1).op(LDL, 2).op(ADD).op(SAVL, 1).op(INCL, 2, 1).op(JUMP, kSumTest);
  h.op(CLAB, kSumExit).op(LDL, 1).op(POP).op(STACK, kMinus(-2)).op(END);
  // object.m(x) = ivar 0 * x + ivar 1
  h.op(CLAB, kMethod).op(MHDR).op(HINT, 2).op(LDI, 0).op(LDL, kMinus(-3)).op(MUL).op(LDI, 1).op(ADD);
  h.op(POP).op(ENDM);
  // object.m2(): ivar 1 := 5; ivar 0 += 1; ivar 0 + ivar 1 + (@object - SELF)
  h.op(CLAB, kMethod2).op(MHDR).op(HINT, 1).op(NUM, 5).op(SAVI, 1).op(INCI, 0, 1);
  h.op(LDI, 0).op(LDI, 1).op(ADD).op(LDGV, kObject).op(SELF).op(SUB).op(ADD).op(POP).op(ENDM);
  // countdown(n) prints n .. 1, in a downward counting loop
  h.op(CLAB, kCountdown).op(HDR).op(HINT, 1).op(STACK, 1).op(LDL, kMinus(-2)).op(SAVL, 1);
  h.op(CLAB, kCountTest).op(LDL, 1).op(NUM, 0).op(DNEXT, kCountExit);
  h.op(LDL, 1).op(CALL, kPutnum).op(CLEAN, 1).op(POP).op(INCL, 1, kMinus(-1)).op(JUMP, kCountTest);
  h.op(CLAB, kCountExit).op(NUM, 0).op(POP).op(STACK, kMinus(-1)).op(END);
  // the word at the address of a local, and of an instance variable
  h.op(CLAB, kLocalAddress).op(HDR).op(HINT, 0).op(STACK, 1).op(NUM, 99).op(SAVL, 1);
  h.op(LDLV, 1).op(NUM, 0).op(DEREF).op(POP).op(STACK, kMinus(-1)).op(END);
  h.op(CLAB, kIvarAddress).op(MHDR).op(HINT, 1).op(LDIV, 1).op(NUM, 0).op(DEREF).op(POP).op(ENDM);
  // twice(n), defined behind the data word that refers to it
  h.op(CLAB, kTwice).op(HDR).op(HINT, 1).op(LDL, kMinus(-2)).op(DUP).op(ADD).op(POP).op(END);
}

Program main_program() {
  Program p;
  procedures_and_data(p.head());
  p.print(nums(7, 3, SUB), 4);
  p.print(Builder().op(LDG, kG1).op(LDG, kG2).op(SUB), 993);
  p.print(nums(100, 7, DIV), 14);
  p.print(nums(kMinus(-7), 2, DIV), kMinus(-3));
  p.print(nums(kMinus(-1), 10, MOD), 5);
  p.print(nums(kMinus(-7), 2, UDIV), 32764);
  p.print(nums(300, 300, MUL), 24464);
  p.print(nums(300, 300, UMUL), 24464);
  p.print(nums(1, 10, BSHL), 1024);
  p.print(nums(0x8000, 15, BSHR), 1);
  p.print(nums(0xF0F0, 0x0FF0, BAND), 0x00F0);
  p.print(nums(0x0F00, 0x00F0, BOR), 0x0FF0);
  p.print(nums(0xFFFF, 0x00FF, BXOR), 0xFF00);
  p.print(Builder().op(NUM, 5).op(NEG), kMinus(-5));
  p.print(Builder().op(NUM, 0).op(BNOT), 0xFFFF);
  p.print(Builder().op(NUM, 0).op(LNOT), 0xFFFF);
  p.print(Builder().op(NUM, 7).op(LNOT), 0);
  p.print(computed(3, 7, MUL), 21);
  p.print(computed(10, 3, SUB), 7);
  p.print(computed(100, 7, DIV), 14);
  p.print(computed(100, 7, MOD), 2);
  p.print(computed(1, 4, BSHL), 16);
  p.print(computed(0x100, 4, BSHR), 16);
  p.print(computed(9, 7, UDIV), 1);
  p.print(Builder().op(NUM, 3).op(LDG, kG2).op(MUL), 21);
  p.print(Builder().op(LDG, kG1).op(LDG, kG2).op(DIV), 142);
  p.print(Builder().op(LDG, kG1).op(LDG, kG2).op(BSHR), 7);
  p.print(Builder().op(LDGV, kVector).op(NUM, 2).op(DEREF), 33);
  p.print(Builder().op(LDGV, kVector).op(LDG, kIndex).op(DEREF), 22);
  p.print(Builder().op(LDGV, kVector).op(NUM, 1).op(NUM, 1).op(ADD).op(DEREF), 33);
  p.print(Builder().op(LDGV, kText).op(NUM, 1).op(DREFB), 'B');
  p.print(Builder().op(LDGV, kText).op(NUM, 1).op(NUM, 1).op(ADD).op(DREFB), 'C');
  p.print(Builder().op(LDGV, kVector).op(NUM, 1).op(NORM).op(NUM, 0).op(DEREF), 22);
  p.print(Builder().op(LDGV, kVector).op(NUM, 1).op(NUM, 1).op(ADD).op(NORM).op(NUM, 0).op(DEREF), 33);
  p.statement(Builder().op(LDGV, kVar).op(NUM, 1234).op(STORE));
  p.print(Builder().op(LDG, kVar), 1234);
  p.statement(Builder().op(LDGV, kText).op(NUM, 'Z').op(STORB));
  p.print(Builder().op(LDGV, kText).op(NUM, 0).op(DREFB), 'Z');
  p.statement(Builder().op(INCG, kVar, kMinus(-34)));
  p.print(Builder().op(LDG, kVar), 1200);
  p.print(Builder().op(NUM, 10).op(CALL, kSum).op(CLEAN, 1), 55);
  p.print(Builder().op(NUM, 7).op(CALL, kFact).op(CLEAN, 1), 5040);
  p.print(Builder().op(NUM, 3).op(LDGV, kObject).op(CALL, kMethod).op(CLEAN, 2), 210);
  p.print(Builder().op(LDGV, kObject).op(CALL, kMethod2).op(CLEAN, 1), 56);
  p.print(Builder().op(NUM, 2).op(LDGV, kObject).op(CALL, kMethod).op(CLEAN, 2), 107);
  p.print(Builder().op(LDGV, kObject).op(CALL, kIvarAddress).op(CLEAN, 1), 5);
  p.print(Builder().op(CALL, kLocalAddress).op(CLEAN, 0), 99);
  p.statement(Builder().op(NUM, 5).op(CALL, kCountdown).op(CLEAN, 1).op(POP));
  p.expect("5 4 3 2 1 ");
  p.print(Builder().op(NUM, 4).op(LDLAB, kFact).op(CALR).op(CLEAN, 1), 24);
  p.print(Builder().op(NUM, 6).op(LDG, kProcTable).op(CALR).op(CLEAN, 1), 12);
  p.print(nums(10, 3, SWAP).op(SUB), kMinus(-7));
  p.print(Builder().op(NUM, 12).op(DUP).op(MUL), 144);
  p.statement(Builder().op(NUM, 77).op(SAVG, kBssVar));
  p.print(Builder().op(LDG, kBssVar), 77);
  p.print(Builder().op(LDG, kBssRef).op(NUM, 0).op(DEREF), 77);
  p.print(Builder().op(LDG, kForwardRef).op(NUM, 0).op(DEREF), 4321);
  // Short-circuit values: the tested value stays for NBRF and NBRT.
  for (auto [v, op, result] : {std::tuple{0, NBRT, 7}, {5, NBRT, 5}, {0, NBRF, 0}, {5, NBRF, 7}}) {
    uint16_t l = p.label();
    p.print(Builder().op(NUM, static_cast<uint16_t>(v)).op(op, l).op(POP).op(NUM, 7).op(CLAB, l),
            static_cast<uint16_t>(result));
  }
  // Every relation, built as a truth value and fused with BRF and BRT, on
  // pairs where signed and unsigned order differ.
  struct Rel {
    Op op;
    std::function<bool(int16_t, int16_t)> holds;
  };
  auto u = [](int16_t x) { return static_cast<uint16_t>(x); };
  std::vector<Rel> rels = {
      {EQU, [](int16_t a, int16_t b) { return a == b; }},
      {NEQU, [](int16_t a, int16_t b) { return a != b; }},
      {LESS, [](int16_t a, int16_t b) { return a < b; }},
      {GRTR, [](int16_t a, int16_t b) { return a > b; }},
      {LTEQ, [](int16_t a, int16_t b) { return a <= b; }},
      {GTEQ, [](int16_t a, int16_t b) { return a >= b; }},
      {ULESS, [u](int16_t a, int16_t b) { return u(a) < u(b); }},
      {UGRTR, [u](int16_t a, int16_t b) { return u(a) > u(b); }},
      {ULTEQ, [u](int16_t a, int16_t b) { return u(a) <= u(b); }},
      {UGTEQ, [u](int16_t a, int16_t b) { return u(a) >= u(b); }},
  };
  for (const Rel& r : rels) {
    for (auto [a, b] : {std::pair<int16_t, int16_t>{-1, 1}, {1, -1}, {3, 3}}) {
      bool t = r.holds(a, b);
      p.print(nums(u(a), u(b), r.op), t ? 0xFFFF : 0);
      for (Op branch : {BRF, BRT}) {
        uint16_t other = p.label(), done = p.label();
        Builder choose = nums(u(a), u(b), r.op);
        choose.op(branch, other).op(NUM, 1).op(JUMP, done).op(CLAB, other).op(NUM, 2).op(CLAB, done);
        p.print(choose, (branch == BRF) == t ? 1 : 2);
      }
    }
  }
  return p;
}

// A program that writes `text` and ends through vek_exit(code).
std::string exiting(const std::string& text, uint16_t code) {
  Builder p;
  p.op(INIT, kVersion, 0).op(JUMP, 0).op(DATA, 0);
  p.name(IPROC, 1, "vek_write").op(CMAP, 3, 2).name(IPROC, 2, "vek_exit").op(CMAP, 1, 0);
  p.op(DLAB, 2).str(STR, text);
  p.op(CLAB, 0).op(NUM, 1).op(LDGV, 2).op(NUM, static_cast<uint16_t>(text.size())).op(NUM, 0);
  p.op(ICALL, 1).op(CLEAN, 4).op(POP);
  p.op(NUM, code).op(NUM, 0).op(ICALL, 2).op(CLEAN, 2).op(POP).op(HALT, 1);
  return p.bytes();
}

// One DOSBox start for all executables: ctest runs every test in a process
// of its own.
TEST(Dos, ExecutablesRunAndPrintWhatTheyComputed) {
  if (dosbox::skip_requested()) GTEST_SKIP() << "VEK_NO_DOSBOX=1";
  TempDir dir;
  auto library = vek::test::run(
      {vek::test::tool("vs86")},
      vek::test::read_file(std::string(VEK_TEST_SOURCE_DIR) + "/fixtures/testlib.s").value_or(""));
  ASSERT_EQ(library.status, 0) << library.err;
  vek::test::write_file(dir.file("vek.x"), library.out);
  vek::test::write_file(dir.file("LIBDIR"), "vek\r\n");
  Program main = main_program();
  std::vector<std::string> sources = {main.linked(3), exiting("hello, dos\r\n", 77), exiting("", 0),
                                      Builder().op(INIT, kVersion, 0).op(HALT, 0x1FF).bytes()};
  std::vector<dosbox::Program> programs;
  for (const std::string& s : sources) {
    auto r = vkcgexe(dir, s);
    ASSERT_EQ(r.status, 0) << r.err;
    programs.emplace_back().image = r.out;
  }
  auto batch = dosbox::run_batch(programs);
  ASSERT_TRUE(batch.ok()) << batch.failure;

  EXPECT_EQ(batch.results[0].out, main.expected());
  EXPECT_EQ(batch.results[0].status, 3);
  // Exit codes through the library and through HALT, whose low byte counts.
  EXPECT_EQ(batch.results[1].out, "hello, dos\r\n");
  EXPECT_EQ(batch.results[1].status, 77);
  EXPECT_EQ(batch.results[2].out, "");
  EXPECT_EQ(batch.results[2].status, 0);
  EXPECT_EQ(batch.results[3].status, 255);

  // The virtual machine runs the same program alike.
  vek::test::write_file(dir.file("main.vx"), sources[0]);
  auto r = vek::test::run({vek::test::tool("vkx"), dir.file("main.vx")});
  EXPECT_EQ(r.err, "");
  EXPECT_EQ(r.out, batch.results[0].out);
  EXPECT_EQ(r.status, batch.results[0].status);
}

}  // namespace
}  // namespace vek::codegen::test
