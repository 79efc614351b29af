// The instruction table made from vcode/instructions.def, checked against
// the numbering, operand kinds and roles of the instruction set, the length
// rule over every byte, and the table in docs/vcode.md.
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>

#include "vcode/vcode.h"

using namespace vek::vcode;

namespace {

std::string names_where(bool (*pick)(const OpInfo&)) {
  std::string names;
  for (const OpInfo& o : kTable)
    if (pick(o)) names += std::string(o.name) + " ";
  return names;
}

TEST(VcodeTable, SpotRowsKeepTheirNumbersCodesAndOperands) {
  struct Row {
    Op op;
    int number;
    uint8_t code;
    const char* name;
    Operands operands;
  } rows[] = {
      {GLUE, 0, 0x00, "GLUE", Operands::None}, {STR, 8, 0x88, "STR", Operands::NB},
      {HDR, 9, 0x09, "HDR", Operands::None},   {STACK, 16, 0x90, "STACK", Operands::N},
      {LDG, 43, 0xAB, "LDG", Operands::N},     {CALR, 70, 0x46, "CALR", Operands::None},
      {LIB, 73, 0xC9, "LIB", Operands::NB},    {INIT, 77, 0xCD, "INIT", Operands::NN},
      {PUB, 81, 0xD1, "PUB", Operands::NNB},   {CMAP, 85, 0xD5, "CMAP", Operands::NN},
      {ISYM, 88, 0xD8, "ISYM", Operands::NNB},
  };
  for (const Row& r : rows) {
    EXPECT_EQ(r.op, r.number) << r.name;
    EXPECT_EQ(kTable[r.op].code, r.code) << r.name;
    EXPECT_STREQ(kTable[r.op].name, r.name);
    EXPECT_EQ(kTable[r.op].operands, r.operands) << r.name;
  }
  EXPECT_EQ(kCount, 89);
  EXPECT_EQ(kMagic, code(INIT));
}

TEST(VcodeTable, NamesLookUpTheirNumbers) {
  for (int n = 0; n < kCount; ++n) EXPECT_EQ(lookup(kTable[n].name), n);
  EXPECT_EQ(lookup("NOPE"), -1);
  EXPECT_EQ(lookup("init"), -1);
  EXPECT_EQ(info(0x59), nullptr);
  EXPECT_EQ(info(0xD9), nullptr);
  EXPECT_STREQ(info(0xC5)->name, "CALL");
  EXPECT_STREQ(info(0x45)->name, "CALL");  // by number, bit 7 aside
}

TEST(VcodeTable, LabelsDirectivesAndFaultingInstructions) {
  EXPECT_EQ(names_where([](const OpInfo& o) { return o.label; }),
            "CLAB DLAB CREF DREF LDG LDGV LDLAB SAVG BRF BRT NBRF NBRT JUMP UNEXT DNEXT CALL INCG PUB ");
  EXPECT_EQ(names_where([](const OpInfo& o) { return o.directive; }),
            "HINT CLAB DLAB DATA CREF DREF VEC STR LIB INIT PUB EXT IPROC IREF CMAP GSYM LSYM ISYM ");
  EXPECT_EQ(names_where([](const OpInfo& o) { return o.role == Role::Fault; }),
            "STACK DIV UDIV MOD CALX SYS ICALL ICALX ");
  for (const OpInfo& o : kTable) EXPECT_EQ(o.directive, o.role == Role::Directive) << o.name;
}

// The length rule for every byte value, as the decoding algorithm states
// it: a word after bit 7, a second from 0xCD to 0xD8, the byte count in the
// first word of STR and LIB and in the second of the named directives. The
// loader of vkx reads the same words for every byte, invalid ones with bit
// 7 (0xD9 to 0xFF) included.
TEST(VcodeTable, LengthRuleForEveryByte) {
  for (int b = 0; b < 256; ++b) {
    Layout l = layout(static_cast<uint8_t>(b));
    int words = b < 0x80 ? 0 : (b >= 0xCD && b <= 0xD8) ? 2 : 1;
    int count = -1;
    if (b == 0x88 || b == 0xC9) count = 0;
    if (b == 0xD1 || b == 0xD2 || b == 0xD3 || b == 0xD4 || b == 0xD6 || b == 0xD7 || b == 0xD8) count = 1;
    EXPECT_EQ(l.words, words) << b;
    EXPECT_EQ(l.count_word, count) << b;
  }
}

TEST(VcodeTable, DirectiveDataSizes) {
  EXPECT_EQ(vec_bytes(0), 2u);
  EXPECT_EQ(vec_bytes(3), 6u);
  EXPECT_EQ(vec_bytes(0xFFFF), 0x1FFFEu);
  EXPECT_EQ(str_bytes(0), 2u);
  EXPECT_EQ(str_bytes(3), 4u);
  EXPECT_EQ(str_bytes(4), 6u);
  EXPECT_EQ(str_bytes(0xFFFF), 0x10000u);
}

TEST(VcodeTable, EncodedSizeFollowsTheCountWord) {
  const uint8_t str[] = {0x88, 0x03, 0x00, 'a', 'b', 'c'};
  const uint8_t pub[] = {0xD1, 0x05, 0x00, 0x02, 0x01};
  const uint8_t num[] = {0xB2, 0x07, 0x00};
  const uint8_t pop[] = {0x0D};
  EXPECT_EQ(encoded_size(str), 6u);
  EXPECT_EQ(encoded_size(pub), 5u + 0x102);
  EXPECT_EQ(encoded_size(num), 3u);
  EXPECT_EQ(encoded_size(pop), 1u);
}

// docs/vcode.md lists every instruction with its code, name and operand
// kind; the document and the table must not drift apart.
TEST(VcodeTable, DocumentListsEveryRow) {
  std::ifstream doc(std::string(VEK_SOURCE_DIR) + "/docs/vcode.md");
  ASSERT_TRUE(doc) << "docs/vcode.md";
  std::string line;
  int n = 0;
  while (std::getline(doc, line)) {
    if (line.rfind("| 0x", 0) != 0) continue;
    ASSERT_LT(n, kCount) << line;
    const OpInfo& o = kTable[n++];
    std::istringstream cells(line);
    std::string bar, code, name, operands;
    cells >> bar >> code >> bar >> name >> bar >> operands;
    EXPECT_EQ(std::stoi(code, nullptr, 16), o.code) << line;
    EXPECT_EQ(name, o.name) << line;
    std::string letters = operand_letters(o.operands);
    EXPECT_EQ(operands, letters.empty() ? "–" : letters) << line;
  }
  EXPECT_EQ(n, kCount);
}

}  // namespace
