// Constant folding, the simplification table and the increment rewrite.
#include "optimizer/test/support.h"
#include "vcode/listing.h"

namespace vek::optimizer::test {
namespace {

TEST(Folding, ConstantOperatorsComputeAsTheMachine) {
  expect_rewrites({
      {"NUM 2; NUM 3; ADD", "NUM 5"},
      {"NUM 32767; NUM 1; ADD", "NUM -32768"},
      {"NUM 2; NUM 5; SUB", "NUM -3"},
      {"NUM 300; NUM 300; MUL", "NUM 24464"},
      {"NUM -1; NUM -1; UMUL", "NUM 1"},
      {"NUM -7; NUM 2; DIV", "NUM -3"},
      {"NUM 7; NUM -2; DIV", "NUM -3"},
      {"NUM -32768; NUM -1; DIV", "NUM -32768"},
      {"NUM -7; NUM 2; UDIV", "NUM 32764"},
      {"NUM -1; NUM 10; MOD", "NUM 5"},
      {"NUM 12; NUM 10; BAND", "NUM 8"},
      {"NUM 12; NUM 10; BOR", "NUM 14"},
      {"NUM 12; NUM 10; BXOR", "NUM 6"},
      {"NUM 1; NUM 15; BSHL", "NUM -32768"},
      {"NUM 1; NUM 16; BSHL", "NUM 0"},
      {"NUM 1; NUM 257; BSHL", "NUM 2"},  // the low 8 bits of the count
      {"NUM -32768; NUM 1; BSHR", "NUM 16384"},
      {"NUM -1; NUM 15; BSHR", "NUM 1"},
      {"NUM 3; NUM 3; EQU", "NUM -1"},
      {"NUM 3; NUM 3; NEQU", "NUM 0"},
      {"NUM -1; NUM 1; LESS", "NUM -1"},
      {"NUM -1; NUM 1; GRTR", "NUM 0"},
      {"NUM 3; NUM 3; LTEQ", "NUM -1"},
      {"NUM 2; NUM 3; GTEQ", "NUM 0"},
      {"NUM -1; NUM 1; ULESS", "NUM 0"},
      {"NUM -1; NUM 1; UGRTR", "NUM -1"},
      {"NUM 1; NUM -1; ULTEQ", "NUM -1"},
      {"NUM 2; NUM 3; UGTEQ", "NUM 0"},
      {"NUM -1; NUM 1; UGTEQ", "NUM -1"},
      {"NUM 5; NEG", "NUM -5"},
      {"NUM -32768; NEG", "NUM -32768"},
      {"NUM 0; LNOT", "NUM -1"},
      {"NUM 7; LNOT", "NUM 0"},
      {"NUM 0; BNOT", "NUM -1"},
  });
}

TEST(Folding, FollowsTheOperandStack) {
  expect_rewrites({
      {"NUM 2; NUM 3; ADD; NUM 4; MUL", "NUM 20"},
      {"NUM 1; NUM 2; NUM 3; MUL; ADD", "NUM 7"},
      {"NUM 5; NEG; NEG", "NUM 5"},
      // Line numbers and data directives keep the pending operands.
      {"NUM 1; LINE 7; NUM 2; DATA 9; ADD", "NUM 3; LINE 7; DATA 9"},
      // An unknown value below does not stop the constants above it.
      {"LDI 1; NUM 2; NUM 3; ADD", "LDI 1; NUM 5"},
  });
  expect_unchanged({
      "NUM 1; HINT 0; NUM 2; ADD",  // other instructions forget the operands
      "NUM 1; CLAB 5; NUM 2; ADD",
      "NUM 2; LDI 1; ADD",
      "NUM 2; SELF; ADD",
      "LDL 1; NEG",
      "LDG 10; LDG 11; EQU",
      "LDL 1; NUM 0; EQU",  // comparisons fold only between constants
      // An operator short of an operand forgets the one that is pending.
      "CLEAN 0; NUM 2; ADD; NUM 3; ADD",
  });
}

TEST(Folding, SixtyThreeOperandsMayBePending) {
  std::string nums, adds;
  for (int i = 0; i < 63; ++i) nums += "NUM 1;";
  for (int i = 0; i < 62; ++i) adds += "ADD;";
  EXPECT_EQ(optimized_body(nums + adds), listing("NUM 63"));

  std::string body = nums + "NUM 1";
  std::string input = procedure(body);
  auto r = vkopt(input);
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(r.err, message(static_cast<int>(input.size()), "FOLDEXPR: stack overflow"));
  EXPECT_EQ(r.out, "");
}

TEST(Simplification, MultiplicationAndDivision) {
  expect_rewrites({
      {"LDG 10; NUM 0; MUL", "NUM 0"},
      {"NUM 0; LDL 2; MUL", "NUM 0"},
      {"NUM 1; LDG 10; MUL", "LDG 10"},
      {"LDG 10; NUM 1; MUL", "LDG 10"},
      {"LDG 10; LDG 11; ADD; NUM 1; MUL", "LDG 10; LDG 11; ADD"},
      {"NUM -1; LDG 10; MUL", "LDG 10; NEG"},
      {"LDG 10; NUM -1; MUL", "LDG 10; NEG"},
      {"LDG 10; LDG 11; ADD; NUM -1; MUL", "LDG 10; LDG 11; ADD; NEG"},
      {"LDLV 3; NUM 0; UMUL", "NUM 0"},
      {"NUM 0; LDLAB 4; UMUL", "NUM 0"},
      {"NUM 1; LDL 2; UMUL", "LDL 2"},
      {"LDL 2; NUM 1; UMUL", "LDL 2"},
      {"NUM 0; LDL 2; DIV", "NUM 0"},
      {"LDL 2; NUM 1; DIV", "LDL 2"},
      {"LDL 2; NUM -1; DIV", "LDL 2; NEG"},
      {"NUM 0; LDGV 10; UDIV", "NUM 0"},
      {"LDL 2; NUM 1; UDIV", "LDL 2"},
      {"NUM 0; LDL 2; MOD", "NUM 0"},
      {"LDL 2; NUM 1; MOD", "NUM 0"},
  });
  expect_unchanged({
      // The rules that remove the other operand need it to be a simple operand.
      "LDG 10; LDG 11; ADD; NUM 0; MUL",
      "NUM 0; LDG 10; LDG 11; ADD; MUL",
      "LDG 10; LDG 11; ADD; NUM 0; UMUL",
      "NUM 0; LDG 10; LDG 11; ADD; DIV",
      "NUM 0; LDG 10; LDG 11; ADD; UDIV",
      "NUM 0; LDG 10; LDG 11; ADD; MOD",
      "LDG 10; LDG 11; ADD; NUM 1; MOD",
      "LDI 1; NUM 0; MUL",  // LDI is not a simple operand
      // No rule for these.
      "LDG 10; NUM -1; UMUL",
      "NUM 1; LDL 2; DIV",
      "LDL 2; NUM -1; UDIV",
      "NUM 1; LDL 2; MOD",
  });
}

TEST(Simplification, AdditiveAndBitwise) {
  expect_rewrites({
      {"NUM 0; LDL 2; ADD", "LDL 2"},
      {"LDL 2; NUM 0; ADD", "LDL 2"},
      {"LDG 10; LDG 11; MUL; NUM 0; ADD", "LDG 10; LDG 11; MUL"},
      {"NUM 0; LDL 2; SUB", "LDL 2; NEG"},
      {"LDL 2; NUM 0; SUB", "LDL 2"},
      {"LDL 2; NUM 0; BAND", "NUM 0"},
      {"NUM 0; LDL 2; BAND", "NUM 0"},
      {"NUM -1; LDL 2; BAND", "LDL 2"},
      {"LDL 2; NUM -1; BAND", "LDL 2"},
      {"LDL 2; NUM -1; BOR", "NUM -1"},
      {"NUM -1; LDL 2; BOR", "NUM -1"},
      {"NUM 0; LDL 2; BOR", "LDL 2"},
      {"LDL 2; NUM 0; BOR", "LDL 2"},
      {"NUM -1; LDL 2; BXOR", "LDL 2; BNOT"},
      {"LDL 2; NUM -1; BXOR", "LDL 2; BNOT"},
      {"NUM 0; LDL 2; BSHL", "NUM 0"},
      {"LDL 2; NUM 0; BSHL", "LDL 2"},
      {"NUM 0; LDL 2; BSHR", "NUM 0"},
      {"LDL 2; NUM 0; BSHR", "LDL 2"},
  });
  expect_unchanged({
      "LDG 10; LDG 11; ADD; NUM 0; BAND",
      "LDG 10; LDG 11; ADD; NUM -1; BOR",
      "NUM 0; LDG 10; LDG 11; ADD; BSHL",
      "LDL 2; NUM 0; BXOR",
      "LDL 2; NUM 1; BSHL",
      "NUM 1; LDL 2; SUB",
  });
}

TEST(Simplification, ResultsTakePartInWhatFollows) {
  expect_rewrites({
      // The constant left by a rule folds again.
      {"LDG 10; NUM 0; MUL; NUM 5; ADD", "NUM 5"},
      // A kept operand is still a simple operand.
      {"LDL 2; NUM 1; MUL; NUM 0; MUL", "NUM 0"},
      {"LDG 10; NUM 1; MUL; NUM 0; ADD", "LDG 10"},
      // A rule that leaves NEG or BNOT leaves a computed value.
      {"NUM -1; LDL 2; MUL; NUM 0; MUL", "LDL 2; NEG; NUM 0; MUL"},
      {"LDL 2; NUM -1; BXOR; NUM -1; BOR", "LDL 2; BNOT; NUM -1; BOR"},
  });
}

TEST(Simplification, ConstantDivisorZeroIsAnError) {
  for (std::string_view body :
       {"NUM 7; NUM 0; UDIV", "NUM 7; NUM 0; DIV", "NUM 0; NUM 0; MOD", "LDL 1; NUM 0; MOD",
        "LDL 1; NUM 0; DIV", "LDL 1; NUM 0; UDIV", "LDG 10; LDG 11; ADD; NUM 0; DIV"}) {
    std::string input = procedure(body);
    auto r = vkopt(input);
    EXPECT_EQ(r.status, 1) << body;
    EXPECT_EQ(r.err, message(static_cast<int>(input.size()), "constant divide by zero")) << body;
    EXPECT_EQ(r.out, "") << body;
  }
}

TEST(Increment, LoadAddStoreBecomesIncrement) {
  expect_rewrites({
      {"LDL 3; NUM 1; ADD; SAVL 3", "INCL 3 1"},
      {"LDL -2; NUM 7; SUB; SAVL -2", "INCL -2 -7"},
      {"LDG 10; NUM 4; SUB; SAVG 10", "INCG 10 -4"},
      {"LDI 2; NUM 5; ADD; SAVI 2", "INCI 2 5"},
      {"LDL 3; NUM -32768; SUB; SAVL 3", "INCL 3 -32768"},
      {"LDL 3; NUM 1; ADD; SAVL 3; LDL 3; NUM 2; ADD; SAVL 3", "INCL 3 1; INCL 3 2"},
      // The ADD of 0 is simplified first, so no increment remains.
      {"LDL 3; NUM 0; ADD; SAVL 3", "LDL 3; SAVL 3"},
      // The store looks back three instructions as they were passed: the
      // folded NUM and ADD still count, so the load is too far back.
      {"LDL 3; NUM 1; NUM 1; ADD; ADD; SAVL 3", "LDL 3; NUM 2; ADD; SAVL 3"},
  });
  expect_unchanged({
      "LDL 3; NUM 1; ADD; SAVL 4",
      "LDL 3; NUM 1; ADD; SAVG 3",
      "LDG 3; NUM 1; ADD; SAVI 3",
      "LDL 3; NUM 2; MUL; SAVL 3",
      "LDL 3; LDL 4; ADD; SAVL 3",
      "NUM 1; LDL 3; ADD; SAVL 3",
      // Exactly three instructions between the load and the store.
      "LDL 3; LINE 5; NUM 1; ADD; SAVL 3",
      "LDL 3; NUM 1; LINE 5; ADD; SAVL 3",
  });
}

TEST(Increment, NotForALoadAtTheStartOfAChunk) {
  // Code after the last procedure is a chunk of its own; an instruction at
  // its position 0 counts as no instruction.
  std::string frame = assemble("INIT 7 1; CLAB 1; HDR; HINT 0; END");
  auto at_start = vkopt(frame + assemble("LDL 3; NUM 1; ADD; SAVL 3"));
  EXPECT_EQ(at_start.status, 0);
  EXPECT_EQ(vcode::list(at_start.out), vcode::list(frame) + listing("LDL 3; NUM 1; ADD; SAVL 3"));
  auto later = vkopt(frame + assemble("LINE 1; LDL 3; NUM 1; ADD; SAVL 3"));
  EXPECT_EQ(vcode::list(later.out), vcode::list(frame) + listing("LINE 1; INCL 3 1"));
}

}  // namespace
}  // namespace vek::optimizer::test
