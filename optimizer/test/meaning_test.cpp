// Programs run under vkx as they are and as vkopt leaves them.
#include <gtest/gtest.h>

#include <cstdint>
#include <random>
#include <string>
#include <vector>

#include "optimizer/test/equivalence.h"
#include "optimizer/test/support.h"

namespace vek::optimizer::test {
namespace {

// Globals: 10 = 7, 11 = −3, 12 = 0, 13 = 300, 14 = 0, 15 = 1; a word vector
// at 20, a byte vector at 21 and a two-word object at 30.
constexpr std::string_view kData =
    "DLAB 10; DATA 7; DLAB 11; DATA -3; DLAB 12; DATA 0; DLAB 13; DATA 300; DLAB 14; DATA 0;"
    "DLAB 15; DATA 1; DLAB 20; VEC 4; DLAB 21; VEC 2; DLAB 30; DATA 5; DATA 6";

// A module whose body calls each of `procedures` (assembler text) in turn.
std::string program(const std::vector<std::string>& procedures, std::string_view extra = {}) {
  // Empty instructions are skipped by assemble(), so the pieces can be joined with stray
  // semicolons. `extra` comes first and holds code the procedures share, such as a method they
  // call.
  std::string text(extra);
  std::string body = ";CLAB 1; HDR; HINT 0;";
  for (size_t i = 0; i < procedures.size(); ++i) {
    // Procedure i gets label 100 + i and the body gets label 1. Labels inside the procedures must
    // stay clear of both: the tests here use 50 to 65 and 90, the random ones start at 200.
    std::string l = std::to_string(100 + i);
    text += ";CLAB " + l + "; HDR; HINT 0;" + procedures[i] + "; END";
    body += "CALL " + l + "; CLEAN 0; POP;";
  }
  return module_start(kData) + assemble(text + body + "END");
}

const char* const kBinary[] = {"MUL",  "DIV",  "UMUL",  "UDIV",  "MOD",   "ADD",  "SUB",  "BAND",
                               "BOR",  "BXOR", "BSHL",  "BSHR",  "EQU",   "NEQU", "LESS", "GRTR",
                               "LTEQ", "GTEQ", "ULESS", "UGRTR", "ULTEQ", "UGTEQ"};

// These operators must not get a right operand of 0. As constants they make vkopt stop with
// "constant divide by zero".
bool divides(std::string_view op) { return op == "DIV" || op == "UDIV" || op == "MOD"; }

TEST(Meaning, FoldedConstantsAreWhatTheMachineComputes) {
  const int pairs[][2] = {{-7, 2}, {7, -2}, {300, 300}, {-32768, -1}, {-1, 10},
                          {1, 15}, {1, 16}, {1, 257},   {-32768, 1},  {12, 10},
                          {3, 3},  {-1, 1}, {2, 3},     {0, 5},       {5, 0}};
  std::vector<std::string> procs;
  size_t values = 0;
  for (const char* op : kBinary) {
    std::string p;
    for (const auto& ab : pairs) {
      if (divides(op) && ab[1] == 0) continue;
      p += "NUM " + std::to_string(ab[0]) + "; NUM " + std::to_string(ab[1]) + "; " + op + std::string(kOut);
      ++values;
    }
    procs.push_back(p);
  }
  std::string unary;
  for (const char* op : {"NEG", "LNOT", "BNOT"})
    for (int v : {0, 1, 7, -1, -32768, 32767}) {
      unary += "NUM " + std::to_string(v) + "; " + op + std::string(kOut);
      ++values;
    }
  procs.push_back(unary);
  std::string p = program(procs);
  Comparison c = expect_same_behaviour(p);
  EXPECT_EQ(c.plain.status, 0);
  EXPECT_EQ(c.plain.out.size(), 2 * values);
  EXPECT_LT(c.optimized.size(), p.size());
}

TEST(Meaning, SimplifiedOperatorsKeepTheirValues) {
  // Simple operands of several values, and a computed one.
  const char* const xs[] = {"LDG 10", "LDG 11", "LDG 12", "LDG 12; LDG 13; ADD"};
  std::vector<std::string> procs;
  for (const char* op : kBinary) {
    std::string p;
    for (int k : {0, 1, -1, 2})
      for (const char* x : xs) {
        std::string num = "NUM " + std::to_string(k);
        // Global 12 is the one operand here that is 0, so it may not stand on the right of a
        // division. The computed operand is 0 + 300 and may.
        bool zero = std::string_view(x) == "LDG 12";
        if (!(divides(op) && zero)) p += num + "; " + x + "; " + op + std::string(kOut);
        if (!(divides(op) && k == 0)) p += std::string(x) + "; " + num + "; " + op + std::string(kOut);
      }
    procs.push_back(p);
  }
  std::string p = program(procs);
  Comparison c = expect_same_behaviour(p);
  EXPECT_EQ(c.plain.status, 0);
  EXPECT_LT(c.optimized.size(), p.size());
}

TEST(Meaning, IncrementsBranchesAndJumps) {
  std::string out(kOut);
  std::vector<std::string> procs = {
      // Increments of a local, a global and two instance variables.
      "STACK 1; NUM 5; SAVL 1; LDL 1; NUM 3; ADD; SAVL 1; LDL 1" + out + "LDL 1; NUM 10; SUB; SAVL 1; LDL 1" +
          out + "LDG 10; NUM 1; ADD; SAVG 10; LDG 10" + out + "LDGV 30; CALL 90; CLEAN 1; POP; LDG 30" + out +
          "LDGV 30; NUM 1; DEREF" + out + "STACK -1",
      // Branches on constants and on LNOT.
      "NUM 0; BRF 50; NUM 111" + out + "CLAB 50; NUM 5; BRF 51; NUM 222" + out +
          "CLAB 51; NUM 0; BRT 52; NUM 333" + out + "CLAB 52; NUM 5; BRT 53; NUM 444" + out +
          "CLAB 53; LDG 12; LNOT; BRT 54; NUM 555" + out + "CLAB 54; LDG 13; LNOT; BRT 55; NUM 666" + out +
          "CLAB 55; LDG 13; LNOT; BRF 56; NUM 777" + out +
          "CLAB 56; LDG 13; LNOT; NUM 1; BRF 57; BRT 58; NUM 888" + out + "CLAB 57; CLAB 58",
      // A chain of jumps, a jump to the next instruction, and a counting loop.
      "JUMP 60; NUM 1" + out + "CLAB 61; JUMP 62; NUM 2" + out + "CLAB 60; JUMP 61; NUM 3" + out +
          "CLAB 62; NUM 4" + out +
          "JUMP 63; CLAB 63; STACK 1; NUM 1; SAVL 1; CLAB 64; LDL 1; NUM 11;"
          "UNEXT 65; LDG 14; LDL 1; ADD; SAVG 14; LDL 1; NUM 1; ADD; SAVL 1; JUMP 64; CLAB 65; LDG 14" +
          out + "STACK -1",
  };
  std::string method = "CLAB 90; MHDR; HINT 1; LDI 0; NUM 5; ADD; SAVI 0; LDI 1; NUM 1; SUB; SAVI 1; ENDM";
  std::string p = program(procs, method);
  Comparison c = expect_same_behaviour(p);
  EXPECT_EQ(words(c.plain.out), (std::vector<int>{8, -2, 8, 10, 5, 222, 333, 666, 888, 4, 55}));
  EXPECT_LT(c.optimized.size(), p.size());
}

TEST(Meaning, ReorderedExpressionsAndElementUpdates) {
  std::string out(kOut);
  std::string sum = "LDG 12; LDG 13; ADD; ", product = "LDG 10; LDG 11; MUL; ";
  std::string compare;
  for (const char* op : {"ADD", "SUB", "NORMB", "EQU", "NEQU", "LESS", "GRTR", "LTEQ", "GTEQ", "ULESS",
                         "UGRTR", "ULTEQ", "UGTEQ", "BAND", "BOR", "BXOR", "MUL", "UMUL"})
    compare += sum + product + op + out + product + sum + op + out;
  std::vector<std::string> procs = {
      compare,
      // v[i] := v[i] + 1 for words and bytes, with i in global 15.
      "LDGV 20; NUM 1; NORM; NUM 10; STORE; LDGV 20; LDG 15; NORM; LDGV 20; LDG 15; DEREF; NUM 1;"
      "ADD; STORE; LDGV 20; LDG 15; DEREF" +
          out +
          "LDGV 21; NUM 3; NORMB; NUM 200; STORB; LDGV 21; LDG 15; NORMB; LDGV 21; LDG 15; DREFB;"
          "NUM 7; ADD; STORB; LDGV 21; LDG 15; DREFB" +
          out + "LDGV 21; NUM 3; DREFB" + out,
      // A run with DUP keeps its order: (c & d), a + b·b.
      "LDG 12; LDG 13; BAND; LDG 10; LDG 11; DUP; MUL; ADD" + out + out,
  };
  std::string p = program(procs);
  Comparison c = expect_same_behaviour(p);
  std::vector<int> w = words(c.plain.out);
  ASSERT_EQ(w.size(), 36u + 5u);
  EXPECT_EQ(std::vector<int>(w.begin() + 36, w.end()), (std::vector<int>{11, 7, 200, 16, 0}));
  EXPECT_NE(c.optimized, p);
}

// Random procedures over the globals above: expressions of every operator,
// divisions by values that are never 0, element updates, increments,
// branches, jump chains and runs with DUP and SWAP. Every value is written.
class RandomProcedure {
 public:
  explicit RandomProcedure(uint32_t seed) : rng_(seed) {}

  std::string make() {
    // Both locals get a value before any statement can load them: local 1 is between -9 and 9,
    // local 2 is 3.
    std::string s = "STACK 2; NUM " + std::to_string(pick(19) - 9) + "; SAVL 1; NUM 3; SAVL 2;";
    for (int n = 1 + pick(25); n > 0; --n) s += statement();
    // Element 1 of both vectors is written at the end, so an update through global 15, which stays
    // 1, shows even if no later expression reads it.
    return s + "LDGV 20; NUM 1; DEREF" + out() + "LDGV 21; NUM 1; DREFB" + out() + "STACK -2";
  }

 private:
  int pick(int n) { return static_cast<int>(rng_() % static_cast<uint32_t>(n)); }
  template <size_t N>
  const char* one_of(const char* const (&names)[N]) {
    return names[pick(N)];
  }
  static std::string out() { return std::string(kOut); }

  std::string leaf() {
    static const int nums[] = {0, 1, -1, 2, 3, -2, 7, 100, -32768, 32767, 255};
    int r = pick(20);
    if (r < 9) return "NUM " + std::to_string(nums[pick(11)]) + ";";
    if (r < 18) return "LDG " + std::to_string(10 + pick(6)) + ";";
    return "LDL " + std::to_string(1 + pick(2)) + ";";
  }
  std::string index() { return pick(2) ? "NUM " + std::to_string(pick(4)) + ";" : std::string("LDG 15;"); }
  std::string expr(int depth) {
    if (depth <= 0 || pick(4) == 0) return leaf();
    int r = pick(50);
    if (r < 6) return expr(depth - 1) + one_of({"NEG;", "LNOT;", "BNOT;"});
    if (r < 11) {
      // Globals 10, 11 and 13 are never 0.
      std::string divisor = pick(2) ? "NUM " + std::to_string(pick(7) + 1) + ";"
                                    : "LDG " + std::string(one_of({"10", "11", "13"})) + ";";
      return expr(depth - 1) + divisor + one_of({"DIV;", "UDIV;", "MOD;"});
    }
    if (r < 15) return pick(2) ? "LDGV 20;" + index() + "DEREF;" : "LDGV 21;" + index() + "DREFB;";
    return expr(depth - 1) + expr(depth - 1) + one_of(kSafe) + ";";
  }
  std::string label() { return std::to_string(next_label_++); }
  std::string statement() {
    int r = pick(50);
    if (r < 20) return expr(1 + pick(4)) + out();
    if (r < 25) {
      std::string v = pick(2) ? "L " + std::to_string(1 + pick(2)) : "G 14";
      return "LD" + v + "; NUM " + std::to_string(pick(11) - 5) + "; " + one_of({"ADD", "SUB"}) + "; SAV" +
             v + ";";
    }
    if (r < 30) {
      std::string i = index();
      if (pick(2))
        return "LDGV 20;" + i + "NORM; LDGV 20;" + i + "DEREF;" + expr(2) + one_of({"ADD;", "BXOR;"}) +
               "STORE;";
      return "LDGV 21;" + i + "NORMB; LDGV 21;" + i + "DREFB;" + expr(2) + one_of({"ADD;", "BXOR;"}) +
             "STORB;";
    }
    if (r < 36) {
      std::string l = label();
      return expr(pick(4)) + (pick(3) ? "" : "LNOT;") + one_of({"BRF ", "BRT "}) + l + ";" + expr(2) + out() +
             "CLAB " + l + ";";
    }
    if (r < 40) {
      std::string a = label(), b = label(), c = label();
      return "JUMP " + a + "; NUM 999" + out() + "CLAB " + b + "; JUMP " + c + "; CLAB " + a + "; JUMP " + b +
             "; CLAB " + c + ";" + expr(2) + out();
    }
    if (r < 43)
      return expr(2) + expr(2) + "DUP;" + expr(2) + one_of(kSafe) + ";" + one_of(kSafe) + ";" + out() + out();
    if (r < 46)
      return expr(2) + expr(2) + "SWAP;" + expr(2) + one_of(kSafe) + ";" + one_of(kSafe) + ";" + out();
    if (r < 48) {
      std::string l = label();
      return "JUMP " + l + "; CLAB " + l + ";";
    }
    return expr(3) + "SAVL " + std::to_string(1 + pick(2)) + ";";
  }

  static constexpr const char* kSafe[] = {"MUL",  "UMUL",  "ADD",   "SUB",   "BAND", "BOR",  "BXOR",
                                          "BSHL", "BSHR",  "EQU",   "NEQU",  "LESS", "GRTR", "LTEQ",
                                          "GTEQ", "ULESS", "UGRTR", "ULTEQ", "UGTEQ"};
  std::mt19937 rng_;
  int next_label_ = 200;
};

TEST(Meaning, RandomProgramsBehaveAlike) {
  for (uint32_t seed = 1; seed <= 40; ++seed) {
    RandomProcedure gen(seed);
    std::vector<std::string> procs;
    // One to three procedures: seed 3 gives one, seed 1 two, seed 2 three. Global 14 and the
    // vectors carry their values from one to the next.
    for (int n = 1 + static_cast<int>(seed % 3); n > 0; --n) procs.push_back(gen.make());
    std::string p = program(procs);
    Comparison c = expect_same_behaviour(p);
    EXPECT_EQ(c.plain.status, 0) << "seed " << seed << ": " << c.plain.err;
    EXPECT_LT(c.optimized.size(), p.size()) << "seed " << seed;
    // This also catches failures reported inside expect_same_behaviour, which is not told the
    // seed; stopping here keeps the log to one failing program.
    if (HasFailure()) {
      ADD_FAILURE() << "first failing seed " << seed;
      break;
    }
  }
}

}  // namespace
}  // namespace vek::optimizer::test
