/*
 * Checks the Vcode table, decoding, building, header reading, buffered streams and listing against
 * literal bytes and text. Decoding and header tests draw on a string with get() and unget(), so
 * the place where reading stops can be checked, while the stream test uses a real pipe. Whole
 * instructions that were decoded are encoded again and must give the same bytes.
 */
#include <gtest/gtest.h>
#include <unistd.h>

#include <string>

#include "vcode/header.h"
#include "vcode/stream.h"
#include "vcode/vcode.h"

using namespace vek::vcode;
using namespace std::string_literals;

namespace {

// A byte source over a string, as the decoder and header reader see it.
struct StringSource {
  std::string s;
  size_t i = 0;
  // The cast keeps 0xCD at 205; as a signed char it would be negative, like the end mark.
  int get() { return i < s.size() ? static_cast<uint8_t>(s[i++]) : -1; }
  // Valid only after a get() that returned a byte, since get() does not advance i at the end.
  void unget() { --i; }
};

TEST(VcodeTable, RowsAgreeWithTheEncodingRules) {
  for (int n = 0; n < kCount; ++n) {
    const OpInfo& o = kTable[n];
    EXPECT_EQ(number(o.code), n) << o.name;
    EXPECT_EQ((o.code & kHasOperands) != 0, o.operands != Operands::None) << o.name;
    bool two = o.code >= 0xCD && o.code <= 0xD8;
    EXPECT_EQ(two, o.operands == Operands::NN || o.operands == Operands::NNB) << o.name;
    EXPECT_EQ(lookup(o.name), n);
  }
  EXPECT_EQ(lookup("NOPE"), -1);
  // 0x59 is number 89, one past the last row; 0xD9 is the same number with bit 7 set.
  EXPECT_EQ(info(0x59), nullptr);
  EXPECT_EQ(info(0xD9), nullptr);
  EXPECT_STREQ(info(0xC5)->name, "CALL");
}

TEST(VcodeTable, LabelOperands) {
  std::string labels;
  for (const OpInfo& o : kTable)
    if (o.label) labels += std::string(o.name) + " ";
  // Names come in table order, so moving a row can fail this as well as changing a label flag.
  EXPECT_EQ(labels,
            "CLAB DLAB CREF DREF LDG LDGV LDLAB SAVG BRF BRT NBRF NBRT JUMP UNEXT DNEXT CALL INCG "
            "PUB ");
}

TEST(VcodeDecode, LengthRuleFollowsTheOpcodeByte) {
  struct Case {
    std::string bytes;
    Status status;
    uint8_t op;
    // For the cut B2 05 the missing high byte reads as 0xFF, which makes a 0xFF05.
    uint16_t a, b;
    std::string payload;
  } cases[] = {
      {"\x0D"s, Status::Ok, 0x0D, 0, 0, ""},
      {"\xB2\x05\x00"s, Status::Ok, 0xB2, 5, 0, ""},
      {"\xCE\x01\x00\xFF\xFF"s, Status::Ok, 0xCE, 1, 0xFFFF, ""},
      {std::string("\x88\x03\x00"
                   "a\nb",
                   6),
       Status::Ok, 0x88, 3, 0, "a\nb"},
      {std::string("\xD3\x02\x00\x03\x00"
                   "abc",
                   8),
       Status::Ok, 0xD3, 2, 3, "abc"},
      {std::string("\xD5\x02\x00\x01\x00", 5), Status::Ok, 0xD5, 2, 1, ""},
      // Bit 7 decides, not the table: POP with an operand, NUM without.
      {"\x8D\x07\x00"s, Status::Ok, 0x8D, 7, 0, ""},
      {"\x32"s, Status::Ok, 0x32, 0, 0, ""},
      {"\x59"s, Status::Invalid, 0x59, 0, 0, ""},
      {"\xB2\x05"s, Status::Short, 0xB2, 0xFF05, 0, ""},
      {std::string("\x88\x05\x00"
                   "ab",
                   5),
       Status::Short, 0x88, 5, 0, "ab"},
  };
  for (const auto& c : cases) {
    StringSource src{c.bytes};
    Insn insn;
    EXPECT_EQ(decode(src, insn), c.status) << c.bytes.size();
    EXPECT_EQ(insn.op, c.op);
    EXPECT_EQ(insn.a, c.a);
    EXPECT_EQ(insn.b, c.b);
    EXPECT_EQ(insn.bytes, c.payload);
    // A cut instruction is not encoded again: its count can exceed the bytes kept, as with 5
    // against "ab".
    if (c.status == Status::Ok) {
      std::string again;
      encode(again, insn);
      EXPECT_EQ(again, c.bytes);
      EXPECT_EQ(insn.size(), c.bytes.size());
    }
  }
  StringSource empty{""};
  Insn insn;
  EXPECT_EQ(decode(empty, insn), Status::End);
}

TEST(VcodeBuilder, BuildsAModulePreamble) {
  Builder b;
  b.op(INIT, 7, 1)
      .op(CALL, 1)
      .op(HALT, 0)
      .op(DATA, 0)
      .str(STR, "hi")
      .name(IPROC, 1, "vek_write")
      .op(CMAP, 3, 2);
  // The explicit length of 38 is needed because the literal contains NULs, the first at index 2.
  EXPECT_EQ(b.bytes(), std::string("\xCD\x07\x00\x01\x00\xC5\x01\x00\xC4\x00\x00\x84\x00\x00"
                                   "\x88\x02\x00hi\xD3\x01\x00\x09\x00vek_write\xD5\x03\x00\x02\x00",
                                   38));
}

TEST(VcodeHeader, LimitIsTheIndexOfTheLineFeed) {
  Header expect[] = {Header::Line, Header::TooLong};
  for (size_t lf : {1022u, 1023u}) {
    // "#!" and lf - 2 fillers put the LF at index lf exactly.
    StringSource src{"#!" + std::string(lf - 2, 'x') + "\n\xCD"};
    std::string line;
    EXPECT_EQ(read_header(src, 1023, &line), expect[lf - 1022]);
    if (lf == 1022) {
      EXPECT_EQ(line.size(), 1022u);
      EXPECT_EQ(src.get(), 0xCD);
    } else {
      // Indexes 0 to 1022 were consumed, and the LF at 1023 is still unread.
      EXPECT_EQ(src.i, 1023u);
    }
  }
  StringSource none{"\xCD\x07\x00"};
  EXPECT_EQ(read_header(none, 256), Header::None);
  EXPECT_EQ(none.get(), 0xCD);
  StringSource empty{""};
  EXPECT_EQ(read_header(empty, 256), Header::Empty);
  StringSource eof{"#!/bin/vkx"};
  // An input that ends before any LF also counts as TooLong.
  EXPECT_EQ(read_header(eof, 256), Header::TooLong);
}

TEST(VcodeStream, InputCountsAcrossRefillsAndOutputFlushes) {
  int p[2];
  ASSERT_EQ(pipe(p), 0);
  {
    // With four bytes of buffer, the twelve bytes go out as two writes from put() and a last one
    // from flush().
    Output out(p[1], 4);
    for (int i = 0; i < 10; ++i) out.put(static_cast<uint8_t>('a' + i));
    out.word(0x4241);
    EXPECT_TRUE(out.flush());
  }
  // Without this close the reader would wait for more bytes instead of seeing the end.
  close(p[1]);
  Input in(p[0], 3);
  std::string got;
  int c;
  while ((c = in.get()) >= 0) {
    got.push_back(static_cast<char>(c));
    // Three bytes use up the first fill, so unget() steps back from the very end of the buffer.
    // The repeated 'c' is not appended, and the position still ends at 12.
    if (got.size() == 3) {
      in.unget();
      EXPECT_EQ(in.get(), 'c');
    }
  }
  EXPECT_EQ(got, "abcdefghijAB");
  EXPECT_EQ(in.position(), 12u);
  close(p[0]);
}

}  // namespace

#include "vcode/listing.h"

namespace {
TEST(VcodeListing, OneLinePerInstruction) {
  Builder b;
  b.op(INIT, 7, 1).op(NUM, 0xFFFF).str(STR, "a\"\n").name(PUB, 3, "m_p").op(SELF).byte(0x59);
  // The operand 0xFFFF is listed as signed, hence -1.
  EXPECT_EQ(list(b.bytes()), "INIT 7 1\nNUM -1\nSTR 3 \"a\\\"\\x0A\"\nPUB 3 3 \"m_p\"\nSELF\n?? 0x59\n");
  EXPECT_EQ(list("\xB2\x01"), "(short)\n");
}
}  // namespace
