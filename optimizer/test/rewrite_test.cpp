// Branch simplification, squeeze, expression runs and jump optimisation.
#include <string>

#include "optimizer/test/support.h"
#include "vcode/listing.h"
#include "vcode/vcode.h"

namespace vek::optimizer::test {
namespace {

TEST(Branches, ConstantConditionsAndNegations) {
  expect_rewrites({
      {"NUM 0; BRF 5", "JUMP 5"},
      {"NUM 5; BRF 5", ""},
      {"NUM 5; BRT 5", "JUMP 5"},
      {"NUM 0; BRT 5", ""},
      {"LDL 1; LNOT; BRT 5", "LDL 1; BRF 5"},
      {"LDL 1; LNOT; BRF 5", "LDL 1; BRT 5"},
      {"LDL 1; LNOT; LNOT; BRT 5", "LDL 1; LNOT; BRF 5"},
      // Folded conditions first.
      {"NUM 2; NUM 2; EQU; BRF 5", ""},
      {"NUM 0; LNOT; BRT 5", "JUMP 5"},
      // The previous instruction is the last one that is not GLUE.
      {"NUM 0; GLUE; GLUE; BRF 5", "JUMP 5"},
      {"LDL 1; LNOT; NUM 1; BRF 5; BRT 6", "LDL 1; BRF 6"},
      {"NUM 0; NUM 1; BRF 5; BRT 6", ""},
  });
  expect_unchanged({
      "NUM 0; NBRF 5",
      "NUM 1; NBRT 5",
      "LDL 1; LNOT; NBRT 5",
      "NUM 0; LINE 3; BRF 5",
      "NUM 0; CLAB 5; BRF 6",
      "LDL 1; BRF 5",
  });
}

TEST(Squeeze, RemovesGlueOfTheInput) {
  expect_rewrites({
      {"GLUE; NUM 1; GLUE; GLUE; POP", "NUM 1; POP"},
  });
  // Also where no procedure is.
  auto r = vkopt(assemble("INIT 7 1; GLUE; DATA 0; GLUE"));
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(vcode::list(r.out), listing("INIT 7 1; DATA 0"));
}

// Loads of globals a to f, as the trees below name them.
constexpr std::string_view kLeftSum = "LDG 12; LDG 13; ADD";       // c + d, rank 3
constexpr std::string_view kRightProduct = "LDG 10; LDG 11; MUL";  // a * b, rank 2

std::string binary(std::string_view left, std::string_view right, std::string_view op) {
  return std::string(left) + ";" + std::string(right) + ";" + std::string(op);
}

TEST(ExpressionRuns, TighterOperandGoesFirst) {
  expect_unchanged({
      binary(kRightProduct, kLeftSum, "ADD"),
      "LDG 10; LDG 11; LESS",
      "LDG 10; LDG 11; GRTR",
      // Equal ranks stay.
      "LDG 12; LDG 13; ADD; LDG 10; LDG 11; SUB; ADD",
      // Unary operators and loads have no rank.
      "LDG 12; LDG 13; ADD; NEG; LDG 10; LDG 11; MUL; ADD",
      "LDG 12; LDG 13; ADD; LDG 10; ADD",
  });
  expect_rewrites({
      {binary(kLeftSum, kRightProduct, "ADD"), binary(kRightProduct, kLeftSum, "ADD")},
      // Children first, then the node.
      {"LDG 10; LDG 11; BAND; LDG 12; LDG 13; MUL; ADD; LDG 14; LDG 15; DEREF; EQU",
       "LDG 14; LDG 15; DEREF; LDG 12; LDG 13; MUL; LDG 10; LDG 11; BAND; ADD; EQU"},
      // Every value the run leaves is ordered.
      {"LDGV 20; " + binary(kLeftSum, kRightProduct, "ADD") + "; STORE",
       "LDGV 20; " + binary(kRightProduct, kLeftSum, "ADD") + "; STORE"},
  });
}

TEST(ExpressionRuns, SwappedOpcodes) {
  struct Row {
    const char* op;
    const char* swapped;  // nullptr: the operands stay where they are
  } rows[] = {
      {"NORMB", "NORMB"}, {"MUL", "MUL"},     {"UMUL", "UMUL"},  {"ADD", "ADD"},     {"BAND", "BAND"},
      {"BOR", "BOR"},     {"BXOR", "BXOR"},   {"EQU", "EQU"},    {"NEQU", "NEQU"},   {"LESS", "GRTR"},
      {"GRTR", "LESS"},   {"LTEQ", "GTEQ"},   {"GTEQ", "LTEQ"},  {"ULESS", "UGRTR"}, {"UGRTR", "ULESS"},
      {"ULTEQ", "UGTEQ"}, {"UGTEQ", "ULTEQ"}, {"NORM", nullptr}, {"DEREF", nullptr}, {"DREFB", nullptr},
      {"DIV", nullptr},   {"UDIV", nullptr},  {"MOD", nullptr},  {"SUB", nullptr},   {"BSHL", nullptr},
      {"BSHR", nullptr},
  };
  for (const Row& r : rows) {
    std::string in = binary(kLeftSum, kRightProduct, r.op) + "; POP";
    std::string out = r.swapped ? binary(kRightProduct, kLeftSum, r.swapped) + "; POP" : in;
    EXPECT_EQ(optimized_body(in), listing(out)) << r.op;
  }
}

TEST(ExpressionRuns, RunsThatAreGivenUp) {
  expect_unchanged({
      // A run ends at every other instruction; an operator that needs a value
      // from before the run gives the rest of the run up.
      "LDG 12; LDG 13; ADD; LINE 1; LDG 10; LDG 11; MUL; ADD",
      "CLEAN 0; LDG 10; ADD; " + binary(kLeftSum, kRightProduct, "ADD") + "; ADD",
      "CLEAN 0; NEG; " + binary(kLeftSum, kRightProduct, "ADD") + "; ADD",
      // DUP and SWAP keep their run in its order.
      "LDG 12; LDG 13; BAND; LDG 10; LDG 11; DUP; MUL; ADD; SAVL 1; SAVL 2",
      "LDG 10; DUP; " + binary(kLeftSum, kRightProduct, "ADD") + "; MUL; SAVL 1; SAVL 2",
      "LDG 10; LDG 11; SWAP; " + binary(kLeftSum, kRightProduct, "ADD") + "; ADD; SAVL 1; SAVL 2",
  });
}

// A run of `count` nodes ending in one value: LDI 1, then LDI 1; ADD pairs,
// and a last LDI 1 when count is even. LDI keeps the folding out of the way.
std::string chain(int count) {
  std::string s = "LDI 1";
  for (int n = 1; n + 2 <= count; n += 2) s += "; LDI 1; ADD";
  if (count % 2 == 0) s += "; LDI 1";
  return s;
}

TEST(ExpressionRuns, At511NodesARunIsGivenUpAndTheNextStarts) {
  std::string sum = "; " + binary(kLeftSum, kRightProduct, "ADD");
  std::string ordered = "; " + binary(kRightProduct, kLeftSum, "ADD");
  // 503 + 7 + 1 nodes: the 511th node still belongs to a run that is ordered.
  EXPECT_EQ(optimized_body(chain(503) + sum + "; ADD; POP"), listing(chain(503) + ordered + "; ADD; POP"));
  // A 512th instruction gives the whole run up...
  expect_unchanged({chain(503) + sum + "; ADD; NEG; POP"});
  // ...and the run that starts after it is ordered on its own.
  EXPECT_EQ(optimized_body(chain(511) + "; NEG" + sum + "; SAVL 1; POP"),
            listing(chain(511) + "; NEG" + ordered + "; SAVL 1; POP"));
}

TEST(ExpressionRuns, ElementUpdate) {
  expect_rewrites({
      {"LDG 20; LDL 1; NORM; LDG 20; LDL 1; DEREF; NUM 1; ADD; STORE",
       "LDG 20; LDL 1; NORM; DUP; NUM 0; DEREF; NUM 1; ADD; STORE"},
      {"LDG 20; LDL 1; NORMB; LDG 20; LDL 1; DREFB; NUM 1; ADD; STORB",
       "LDG 20; LDL 1; NORMB; DUP; NUM 0; DREFB; NUM 1; ADD; STORB"},
      {"LDG 20; LDL 1; NUM 1; ADD; NORM; LDG 20; LDL 1; NUM 1; ADD; DEREF; LDL 2; BOR; STORE",
       "LDG 20; LDL 1; NUM 1; ADD; NORM; DUP; NUM 0; DEREF; LDL 2; BOR; STORE"},
      {"LDG 20; LDL 1; NORM; LDG 20; LDL 1; DEREF; NEG; STORE",
       "LDG 20; LDL 1; NORM; DUP; NUM 0; DEREF; NEG; STORE"},
      // As long as before: rewritten without GLUE.
      {"SELF; LDL 1; NORM; SELF; LDL 1; DEREF; NUM 1; ADD; STORE",
       "SELF; LDL 1; NORM; DUP; NUM 0; DEREF; NUM 1; ADD; STORE"},
      // The update comes before the operand order.
      {"LDG 20; LDL 1; NORM; LDG 20; LDL 1; DEREF; " + std::string(kLeftSum) + "; BAND; STORE",
       "LDG 20; LDL 1; NORM; DUP; NUM 0; DEREF; " + std::string(kLeftSum) + "; BAND; STORE"},
      {"LDG 20; " + binary(kLeftSum, kRightProduct, "ADD") + "; NORM; LDG 20; " +
           binary(kLeftSum, kRightProduct, "ADD") + "; DEREF; NUM 1; ADD; STORE",
       "LDG 20; " + binary(kRightProduct, kLeftSum, "ADD") + "; NORM; DUP; NUM 0; DEREF; NUM 1; ADD; STORE"},
  });
  expect_unchanged({
      "LDG 20; LDL 1; NORM; LDG 20; LDL 2; DEREF; NUM 1; ADD; STORE",
      "LDG 20; LDL 1; NORM; LDG 21; LDL 1; DEREF; NUM 1; ADD; STORE",
      "LDG 20; LDL 1; NORM; LDGV 20; LDL 1; DEREF; NUM 1; ADD; STORE",
      "LDG 20; LDL 1; NORM; LDG 20; LDL 1; DREFB; NUM 1; ADD; STORE",
      "LDG 20; LDL 1; NORMB; LDG 20; LDL 1; DEREF; NUM 1; ADD; STORE",
      "LDG 20; LDL 1; NORM; NUM 1; LDG 20; LDL 1; DEREF; ADD; STORE",
      "LDL 5; LDG 20; LDL 1; NORM; LDG 20; LDL 1; DEREF; NUM 1; ADD; STORE; POP",
      // It would make the run longer.
      "SELF; SELF; NORM; SELF; SELF; DEREF; NUM 1; ADD; STORE",
      "SELF; SELF; NEG; NORM; SELF; SELF; NEG; DEREF; NUM 1; ADD; STORE",
  });
}

TEST(Jumps, JumpToTheNextInstructionDisappears) {
  expect_rewrites({
      {"JUMP 5; CLAB 5", "CLAB 5"},
      {"NUM 0; BRF 5; CLAB 5", "CLAB 5"},
  });
  expect_unchanged({
      "JUMP 5; CLAB 6; CLAB 5",
      "JUMP 5; LINE 1; CLAB 5",
      "BRF 5; CLAB 5",
  });
}

TEST(Jumps, ChainsEndAtTheirLastJump) {
  expect_rewrites({
      {"JUMP 5; LINE 1; CLAB 5; JUMP 6", "JUMP 6; LINE 1; CLAB 5; JUMP 6"},
      {"JUMP 5; LINE 1; CLAB 5; JUMP 6; LINE 2; CLAB 6; NUM 1; POP",
       "JUMP 6; LINE 1; CLAB 5; JUMP 6; LINE 2; CLAB 6; NUM 1; POP"},
      {"JUMP 5; LINE 1; CLAB 6; JUMP 7; LINE 2; CLAB 5; JUMP 6",
       "JUMP 7; LINE 1; CLAB 6; JUMP 7; LINE 2; CLAB 5; JUMP 7"},
      // Only JUMP is followed, from JUMP.
      {"BRF 5; JUMP 5; LINE 1; CLAB 5; JUMP 6", "BRF 5; JUMP 6; LINE 1; CLAB 5; JUMP 6"},
  });
  expect_unchanged({
      // Loops of jumps.
      "JUMP 5; LINE 1; CLAB 5; JUMP 5",
      "JUMP 5; LINE 1; CLAB 5; JUMP 6; LINE 2; CLAB 6; JUMP 5",
      // The instruction after the label is no jump.
      "JUMP 5; LINE 1; CLAB 5; CLAB 6; JUMP 7",
      "JUMP 5; LINE 1; CLAB 5; NBRT 6",
      // Labels the chunk does not define.
      "JUMP 0; LINE 1; CLAB 5; JUMP 6",
      "JUMP 4097; LINE 1; CLAB 4096; JUMP 6",
  });
  // Removal comes before the chains: the first jump now reaches GLUE.
  EXPECT_EQ(optimized_body("JUMP 5; LINE 1; CLAB 5; JUMP 6; CLAB 6; NUM 1; POP"),
            listing("JUMP 5; LINE 1; CLAB 5; CLAB 6; NUM 1; POP"));
}

TEST(Jumps, LabelsAreLocalToTheChunk) {
  auto r =
      vkopt(assemble("INIT 7 1; CLAB 5; JUMP 9; CLAB 1; HDR; HINT 0; JUMP 5; END;"
                     "CLAB 2; HDR; HINT 0; JUMP 5; END"));
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(vcode::list(r.out), listing("INIT 7 1; CLAB 5; JUMP 9; CLAB 1; HDR; HINT 0; JUMP 9; END;"
                                        "CLAB 2; HDR; HINT 0; JUMP 5; END"));
}

TEST(Jumps, LabelTableSpans4096LabelsFromTheLowest) {
  std::string ok = assemble("INIT 7 1; CLAB 100; HDR; HINT 0; END; CLAB 4095; HDR; HINT 0; CLAB 8190; END");
  auto r = vkopt(ok);
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(r.out, ok);
  std::string bad = assemble("INIT 7 1; CLAB 1; HDR; HINT 0; CLAB 4097; END");
  r = vkopt(bad);
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(r.err, message(static_cast<int>(bad.size()), "too many labels"));
  EXPECT_EQ(r.out, "");
}

}  // namespace
}  // namespace vek::optimizer::test
