// The reader: the length rule on real bytes, the fill policy past the end,
// header lines with each tool's limit, reading in steps, positions across
// refills and ungets, the copy of consumed bytes, read errors.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <string>

#include "vcode/reader.h"
#include "vcode/vcode.h"

using namespace vek::vcode;
using namespace std::string_literals;

namespace {

// The read end of a pipe that holds `bytes`, closed for writing.
int pipe_of(const std::string& bytes) {
  int p[2];
  EXPECT_EQ(pipe(p), 0);
  EXPECT_EQ(write(p[1], bytes.data(), bytes.size()), static_cast<ssize_t>(bytes.size()));
  close(p[1]);
  return p[0];
}

TEST(VcodeReader, LengthRuleFollowsTheOpcodeByte) {
  struct Case {
    std::string bytes;
    Status status;
    uint8_t op;
    uint16_t a, b;
    std::string payload;
  } cases[] = {
      {"\x0D"s, Status::Ok, 0x0D, 0, 0, ""},
      {"\xB2\x05\x00"s, Status::Ok, 0xB2, 5, 0, ""},
      {"\xCE\x01\x00\xFF\xFF"s, Status::Ok, 0xCE, 1, 0xFFFF, ""},
      {"\x88\x03\x00"s
       "a\nb",
       Status::Ok, 0x88, 3, 0, "a\nb"},
      {"\xD3\x02\x00\x03\x00"s
       "abc",
       Status::Ok, 0xD3, 2, 3, "abc"},
      {"\xD5\x02\x00\x01\x00"s, Status::Ok, 0xD5, 2, 1, ""},
      // Bit 7 decides, not the table: POP with an operand, NUM without.
      {"\x8D\x07\x00"s, Status::Ok, 0x8D, 7, 0, ""},
      {"\x32"s, Status::Ok, 0x32, 0, 0, ""},
      {"\x59"s, Status::Invalid, 0x59, 0, 0, ""},
      {"\xD9\x01\x00"s, Status::Invalid, 0xD9, 0, 0, ""},
      // Cut: the missing bytes read as 0xFF, the bytes there are kept.
      {"\xB2\x05"s, Status::Short, 0xB2, 0xFF05, 0, ""},
      {"\x88\x05\x00"s
       "ab",
       Status::Short, 0x88, 5, 0, "ab"},
  };
  for (const auto& c : cases) {
    Reader in(c.bytes, Past::Report);
    Insn insn;
    EXPECT_EQ(in.read(insn), c.status) << c.bytes.size();
    EXPECT_EQ(insn.op, c.op);
    EXPECT_EQ(insn.a, c.a);
    EXPECT_EQ(insn.b, c.b);
    EXPECT_EQ(insn.bytes, c.payload);
    if (c.status == Status::Ok) {
      EXPECT_EQ(insn.size(), c.bytes.size());
      EXPECT_EQ(in.position(), c.bytes.size());
      EXPECT_EQ(in.read(insn), Status::End);
    }
    if (c.status == Status::Invalid) {
      EXPECT_EQ(in.position(), 1u) << "nothing read after the opcode";
    }
  }
}

// vkx and vkdump read a cut instruction as whole, with 0xFF for what is
// missing; the other tools are told it is cut.
TEST(VcodeReader, FillPolicyPastTheEnd) {
  struct Case {
    std::string bytes;
    uint16_t a, b;
    std::string payload;
  } cases[] = {
      {"\xB2\x05"s, 0xFF05, 0, ""},
      {"\xCD\x07\x00"s, 7, 0xFFFF, ""},
      {"\x88\x04\x00"s
       "ab",
       4, 0, "ab\xFF\xFF"},
      {"\xD5\x02"s, 0xFF02, 0xFFFF, ""},
  };
  for (const auto& c : cases) {
    Reader fill(c.bytes, Past::Fill), report(c.bytes, Past::Report);
    Insn whole, cut;
    EXPECT_EQ(fill.read(whole), Status::Ok);
    EXPECT_EQ(whole.a, c.a);
    EXPECT_EQ(whole.b, c.b);
    EXPECT_EQ(whole.bytes, c.payload);
    EXPECT_EQ(report.read(cut), Status::Short);
    EXPECT_EQ(fill.position(), c.bytes.size());
    EXPECT_EQ(report.position(), c.bytes.size());
    EXPECT_EQ(fill.read(whole), Status::End);
  }
  uint8_t name[4];
  Reader fill("ab", Past::Fill);
  EXPECT_EQ(fill.bytes(name, 4), Status::Ok);
  EXPECT_EQ(std::string(name, name + 4), "ab\xFF\xFF");
  Reader skip("ab", Past::Report);
  EXPECT_EQ(skip.skip(3), Status::Short);
  EXPECT_EQ(skip.position(), 2u);
}

// The LF of the header line lies at a byte index below the limit: 1023 for
// vkx, 256 for vkdump.
TEST(VcodeReader, HeaderLineWithEachLimit) {
  for (size_t limit : {kVmHeaderLimit, kDumpHeaderLimit}) {
    for (size_t lf : {limit - 1, limit}) {
      std::string file = "#!" + std::string(lf - 2, 'x') + "\n\xCD";
      Reader in(file, Past::Fill);
      std::string line;
      if (lf < limit) {
        EXPECT_EQ(in.header(limit, &line), Header::Line) << limit;
        EXPECT_EQ(line, file.substr(0, lf));
        EXPECT_EQ(in.get(), 0xCD);
      } else {
        EXPECT_EQ(in.header(limit, &line), Header::TooLong) << limit;
        EXPECT_EQ(line, file.substr(0, limit));
        EXPECT_EQ(in.position(), limit);
      }
    }
  }
  Reader none("\xCD\x07\x00", Past::Fill);
  std::string line = "old";
  EXPECT_EQ(none.header(kDumpHeaderLimit, &line), Header::None);
  EXPECT_EQ(line, "");
  EXPECT_EQ(none.position(), 0u);
  EXPECT_EQ(none.get(), 0xCD);
  Reader empty("", Past::Fill);
  EXPECT_EQ(empty.header(kDumpHeaderLimit), Header::Empty);
  Reader eof("#!/bin/vkx", Past::Fill);
  EXPECT_EQ(eof.header(kDumpHeaderLimit, &line), Header::TooLong);
  EXPECT_EQ(line, "#!/bin/vkx");
}

// A tool may look at the opcode before the words, at the first word before
// the second, and at the count before the bytes.
TEST(VcodeReader, InSteps) {
  Builder b;
  b.op(INIT, 7, 1).str(STR, "abcdef").name(PUB, 3, "m_p").op(SELF);
  Reader in(b.bytes(), Past::Report);
  Head h;
  ASSERT_EQ(in.opcode(h), Status::Ok);
  EXPECT_TRUE(h.is(INIT));
  EXPECT_EQ(in.position(), 1u);
  ASSERT_EQ(in.operand(h, 0), Status::Ok);
  EXPECT_EQ(h.a, 7);
  EXPECT_EQ(in.position(), 3u);
  ASSERT_EQ(in.operand(h, 1), Status::Ok);
  EXPECT_EQ(h.b, 1);
  EXPECT_EQ(in.position(), 5u);
  EXPECT_EQ(byte_count(h), -1);

  ASSERT_EQ(in.head(h), Status::Ok);
  ASSERT_EQ(byte_count(h), 6);
  char kept[4];
  EXPECT_EQ(in.bytes(kept, 3), Status::Ok);  // kept up to a limit,
  EXPECT_EQ(std::string(kept, 3), "abc");
  EXPECT_EQ(in.skip(3), Status::Ok);  // the rest passed over

  ASSERT_EQ(in.head(h), Status::Ok);
  EXPECT_EQ(h.a, 3);
  EXPECT_EQ(byte_count(h), 3);
  EXPECT_EQ(in.skip(3), Status::Ok);
  ASSERT_EQ(in.head(h), Status::Ok);
  EXPECT_TRUE(h.is(SELF));
  EXPECT_EQ(in.operand(h, 0), Status::Ok);  // no word to read
  EXPECT_EQ(in.position(), b.bytes().size());
  EXPECT_EQ(in.head(h), Status::End);
}

// Positions count bytes taken, across refills of a small buffer; unget gives
// bytes back across a refill too.
TEST(VcodeReader, PositionsAcrossRefillsAndUngets) {
  std::string bytes = "abcdefghijAB";
  int fd = pipe_of(bytes);
  Reader in(fd, Past::Report, 3);
  std::string got;
  for (int c; (c = in.get()) >= 0;) {
    got.push_back(static_cast<char>(c));
    if (got.size() == 4 || got.size() == 7) {  // just after a refill
      in.unget(Reader::kUnget - 1);
      EXPECT_EQ(in.position(), got.size() - 3);
      for (int i = 3; i > 0; --i) EXPECT_EQ(in.get(), got[got.size() - i]);
    }
  }
  EXPECT_EQ(got, bytes);
  EXPECT_EQ(in.position(), bytes.size());
  EXPECT_FALSE(in.failed());
  EXPECT_EQ(in.get(), -1);  // the end stays the end
  in.unget();
  EXPECT_EQ(in.get(), 'B');
  close(fd);
}

// Pass 1 of vkcgexe: every byte consumed goes to the copy once, whatever
// was read ahead and given back; a copy that fails ends the input.
TEST(VcodeReader, CopiesConsumedBytesOnce) {
  Builder b;
  b.op(INIT, 7, 0).op(NUM, 1).op(BRF, 2).name(IPROC, 1, "vek_write");
  int p[2];
  ASSERT_EQ(pipe(p), 0);
  {
    Writer copy(p[1], 4);
    Reader in(b.bytes(), Past::Report);
    Insn insn;
    ASSERT_EQ(in.read(insn), Status::Ok);
    in.copy_to(&copy);
    ASSERT_EQ(in.read(insn), Status::Ok);
    ASSERT_EQ(in.get(), code(BRF));
    in.unget();
    while (in.read(insn) == Status::Ok) {
    }
    EXPECT_FALSE(in.copy_failed());
    EXPECT_TRUE(copy.flush());
  }
  close(p[1]);
  char buf[64];
  ssize_t n = read(p[0], buf, sizeof buf);
  close(p[0]);
  EXPECT_EQ(std::string(buf, static_cast<size_t>(n)), b.bytes().substr(5));

  int unwritable = open("/dev/null", O_RDONLY);
  Writer copy(unwritable, 2);
  std::string bytes = "\xB2\x01\x00\x0D"s;
  Reader in(bytes, Past::Report);
  in.copy_to(&copy);
  Insn insn;
  EXPECT_EQ(in.read(insn), Status::Short);  // the third byte finds the buffer full
  EXPECT_TRUE(in.copy_failed());
  EXPECT_EQ(in.position(), 3u);
  EXPECT_EQ(in.get(), -1);
  close(unwritable);
}

// A read that fails ends the bytes, but is told apart from the end.
TEST(VcodeReader, ReadErrorIsNoEnd) {
  int p[2];
  ASSERT_EQ(pipe(p), 0);
  Reader broken(p[1], Past::Report);  // the write end cannot be read
  Head h;
  EXPECT_EQ(broken.opcode(h), Status::End);
  EXPECT_TRUE(broken.failed());
  int fd = pipe_of("\xCD\x07");
  Reader cut(fd, Past::Report);
  EXPECT_EQ(cut.head(h), Status::Short);
  EXPECT_FALSE(cut.failed());
  close(fd);
  close(p[0]);
  close(p[1]);
}

}  // namespace
