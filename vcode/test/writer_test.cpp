// The writer: every instruction of the table encoded and read back, the
// in-memory Builder, buffering to a file descriptor, write failures; and the
// text listing built on the reader.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <string>

#include "vcode/listing.h"
#include "vcode/reader.h"
#include "vcode/vcode.h"

using namespace vek::vcode;
using namespace std::string_literals;

namespace {

// Writes one instruction of every row with operands that tell the words
// apart, and reads them back through a pipe.
TEST(VcodeWriter, EveryInstructionRoundTripsThroughTheReader) {
  int p[2];
  ASSERT_EQ(pipe(p), 0);
  Builder memory;
  Writer out(p[1], 7);  // a buffer that instructions straddle
  for (int n = 0; n < kCount; ++n) {
    Op o = static_cast<Op>(n);
    auto a = static_cast<uint16_t>(0x100 + n), b = static_cast<uint16_t>(0x8000 | n);
    std::string bytes(static_cast<size_t>(n % 5), static_cast<char>('a' + n % 26));
    for (Writer* w : {&memory, &out}) {
      switch (kTable[n].operands) {
        case Operands::NB: w->str(o, bytes); break;
        case Operands::NNB: w->name(o, a, bytes); break;
        default: w->op(o, a, b); break;
      }
    }
  }
  ASSERT_TRUE(out.flush());
  close(p[1]);
  Reader in(p[0], Past::Report, 16);
  std::string back;
  Insn insn;
  for (int n = 0; n < kCount; ++n) {
    uint64_t before = in.position();
    ASSERT_EQ(in.read(insn), Status::Ok) << kTable[n].name;
    EXPECT_EQ(insn.op, kTable[n].code);
    Operands kind = kTable[n].operands;
    std::string bytes(static_cast<size_t>(n % 5), static_cast<char>('a' + n % 26));
    uint16_t a = kind == Operands::None ? 0 : kind == Operands::NB ? bytes.size() : 0x100 + n;
    uint16_t b = kind == Operands::NN ? 0x8000 | n : kind == Operands::NNB ? bytes.size() : 0;
    EXPECT_EQ(insn.a, a) << kTable[n].name;
    EXPECT_EQ(insn.b, b) << kTable[n].name;
    EXPECT_EQ(insn.bytes, kind == Operands::NB || kind == Operands::NNB ? bytes : "") << kTable[n].name;
    EXPECT_EQ(in.position() - before, insn.size()) << kTable[n].name;
    Writer again;
    again.insn(insn);
    back += again.bytes();
    EXPECT_EQ(encoded_size(reinterpret_cast<const uint8_t*>(again.bytes().data())), insn.size());
  }
  EXPECT_EQ(in.read(insn), Status::End);
  EXPECT_FALSE(in.failed());
  close(p[0]);
  EXPECT_EQ(back, memory.bytes());
}

TEST(VcodeWriter, BuildsAModulePreamble) {
  Builder b;
  b.op(INIT, 7, 1)
      .op(CALL, 1)
      .op(HALT, 0)
      .op(DATA, 0)
      .str(STR, "hi")
      .name(IPROC, 1, "vek_write")
      .op(CMAP, 3, 2);
  EXPECT_EQ(b.bytes(),
            "\xCD\x07\x00\x01\x00\xC5\x01\x00\xC4\x00\x00\x84\x00\x00"
            "\x88\x02\x00hi\xD3\x01\x00\x09\x00vek_write\xD5\x03\x00\x02\x00"s);
}

// A head is encoded by the layout of its opcode byte, whatever the table
// says of its number; its byte string is the caller's.
TEST(VcodeWriter, HeadFollowsTheOpcodeByte) {
  Builder b;
  b.head({0x8D, 7, 9}).head({0x32, 7, 9}).head({0xD2, 1, 3}).raw("abc").byte(0x59).word(0x4241);
  EXPECT_EQ(b.bytes(),
            "\x8D\x07\x00\x32\xD2\x01\x00\x03\x00"
            "abc\x59"
            "AB"s);
  uint8_t head[kHeadBytes];
  EXPECT_EQ(encode({0xCE, 1, 2}, head), 5u);
  EXPECT_EQ(encode({0x0D, 1, 2}, head), 1u);
}

// To a file: a full buffer is written when the next byte comes, the rest by
// flush(); with no buffer every call writes at once. A refused write fails
// the writer for good.
TEST(VcodeWriter, BuffersToAFileAndReportsFailure) {
  int p[2];
  ASSERT_EQ(pipe(p), 0);
  ASSERT_EQ(fcntl(p[0], F_SETFL, O_NONBLOCK), 0);
  char buf[32];
  auto waiting = [&] {
    ssize_t n = read(p[0], buf, sizeof buf);
    return n < 0 ? std::string() : std::string(buf, static_cast<size_t>(n));
  };
  Writer out(p[1], 4);
  out.op(NUM, 0x4241).byte('c');
  EXPECT_EQ(waiting(), "");
  out.byte('d');
  EXPECT_EQ(waiting(),
            "\xB2"
            "ABc"s);
  EXPECT_TRUE(out.flush());
  EXPECT_EQ(waiting(), "d");
  Writer direct(p[1], 0);
  direct.raw("xyz");
  EXPECT_EQ(waiting(), "xyz");
  EXPECT_TRUE(direct.flush());
  close(p[0]);
  close(p[1]);

  int unwritable = open("/dev/null", O_RDONLY);
  Writer refused(unwritable, 2);
  refused.op(NUM, 1);
  EXPECT_TRUE(refused.failed());
  EXPECT_FALSE(refused.flush());
  close(unwritable);
}

TEST(VcodeListing, OneLinePerInstruction) {
  Builder b;
  b.op(INIT, 7, 1).op(NUM, 0xFFFF).str(STR, "a\"\n").name(PUB, 3, "m_p").op(SELF).byte(0x59);
  EXPECT_EQ(list(b.bytes()), "INIT 7 1\nNUM -1\nSTR 3 \"a\\\"\\x0A\"\nPUB 3 3 \"m_p\"\nSELF\n?? 0x59\n");
  EXPECT_EQ(list("\xB2\x01"), "(short)\n");
}

}  // namespace
