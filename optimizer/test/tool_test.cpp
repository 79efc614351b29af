// The command as a filter: chunks, limits and every message.
#include <gtest/gtest.h>

#include <string>

#include "tests/harness/harness.h"
#include "vcode/listing.h"
#include "optimizer/test/support.h"
#include "vcode/vcode.h"

namespace vek::optimizer::test {
namespace {

using vcode::Builder;
using namespace vcode;

// One failing input: what labels the row when a check fails, and position is the byte offset
// expected in the message.
struct Failing {
  const char* what;
  std::string input;
  int position;
  const char* message;
};

TEST(Messages, EveryFailureStopsWithItsPosition) {
  std::string proc = procedure("NUM 1; POP");
  // Positions count the bytes consumed when the failure shows. INIT takes 5 bytes, CLAB, HINT and
  // NUM 3 each here and HDR 1, so the open procedure ends at 5 + 3 + 1 + 3 + 3 = 15. An illegal
  // opcode is reported at its own byte, 7 after INIT and HDR, without counting the operand behind
  // it.
  Failing cases[] = {
      {"header line", "#!/usr/bin/vkx\n" + proc, 1, "magic match failed"},
      {"empty input", "", 0, "magic match failed"},
      {"not Vcode", assemble("HDR; END"), 1, "magic match failed"},
      {"version", assemble("INIT 6 1; CLAB 1; HDR; END"), 3, "unsupported Vcode version: 6"},
      {"version of a later module", proc + assemble("INIT 8 1"), static_cast<int>(proc.size()) + 3,
       "unsupported Vcode version: 8"},
      {"open procedure", assemble("INIT 7 1; CLAB 1; HDR; HINT 0; NUM 1"), 15, "unexpected end of procedure"},
      {"cut operand in a procedure", Builder().op(INIT, 7, 1).op(HDR).byte(0xB2).byte(1), 8,
       "unexpected end of procedure"},
      {"cut operand", Builder().op(INIT, 7, 1).byte(0xB2).byte(1), 7, "unexpected end of input"},
      {"cut string", Builder().op(INIT, 7, 1).byte(0x88).word(3).raw("ab"), 10, "unexpected end of input"},
      {"cut INIT", Builder().byte(0xCD).word(7), 3, "unexpected end of input"},
      {"instruction 89", Builder().op(INIT, 7, 1).byte(0x59), 6, "illegal opcode"},
      {"instruction 89 with operands", Builder().op(INIT, 7, 1).op(HDR).byte(0xD9).word(0), 7,
       "illegal opcode"},
  };
  for (const Failing& c : cases) {
    auto r = vkopt(c.input);
    EXPECT_EQ(r.status, 1) << c.what;
    EXPECT_EQ(r.err, message(c.position, c.message)) << c.what;
  }
}

TEST(Messages, HeaderLineReadsAsSpecified) {
  // The text is spelled out instead of built by message(), so this also pins the format that the
  // helper produces for the other tests.
  auto r = vkopt("#!/usr/bin/vkx\n");
  EXPECT_EQ(r.err, "VKOPT: 1: magic match failed\r\nterminating.\r\n");
  EXPECT_EQ(r.out, "");
}

TEST(Messages, OutputAlreadyWrittenStays) {
  std::string first = procedure("NUM 2; NUM 3; ADD; POP");
  // A zero divisor fails even though the dividend is a load and not a constant. The first
  // procedure is already folded and written by then, and the position is the end of the second
  // one.
  std::string second = assemble("CLAB 2; HDR; HINT 0; LDL 1; NUM 0; DIV; POP; END");
  auto r = vkopt(first + second);
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(r.err, message(static_cast<int>(first.size() + second.size()), "constant divide by zero"));
  EXPECT_EQ(list(r.out), listing("INIT 7 1; CLAB 1; HDR; HINT 0; NUM 5; POP; END"));
}

TEST(Messages, ShortWriteAndReadError) {
  vek::test::TempDir dir;
  std::string in = dir.file("in.o");
  std::string input = procedure("NUM 1; POP");
  vek::test::write_file(in, input);
  // exec replaces the shell with vkopt, so the status seen is that of vkopt itself. Writing to
  // /dev/full fails for lack of space, and the position shows that the whole input had been read
  // by then.
  auto w =
      vek::test::run({"/bin/sh", "-c", "exec \"$0\" < \"$1\" > /dev/full", vek::test::tool("vkopt"), in});
  EXPECT_EQ(w.status, 1);
  EXPECT_EQ(w.err, message(static_cast<int>(input.size()), "file write error"));
  // Here standard input is a directory: it can be opened but not read, so the failure comes at
  // position 0.
  auto r = vek::test::run({"/bin/sh", "-c", "exec \"$0\" < \"$1\"", vek::test::tool("vkopt"), dir.path()});
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(r.err, message(0, "file read error"));
}

// Frame of 12 bytes (INIT, CLAB, HDR, HINT), `lines` LINE instructions of 3
// bytes, `glue` GLUE bytes and END.
std::string sized_procedure(int lines, int glue) {
  Builder b;
  b.op(INIT, 7, 1).op(CLAB, 1).op(HDR).op(HINT, 0);
  for (int i = 0; i < lines; ++i) b.op(LINE, static_cast<uint16_t>(i));
  for (int i = 0; i < glue; ++i) b.op(GLUE);
  b.op(END);
  return b.bytes();
}

TEST(Chunks, ProcedureSizeLimit) {
  // 12 + 3·2724 + 1 = 8185 bytes is the largest chunk.
  std::string largest = sized_procedure(2724, 0);
  ASSERT_EQ(largest.size(), 8185u);
  // substr(5) drops the 5 bytes of INIT, so the second chunk begins at CLAB. Both chunks define
  // label 1, which is accepted because labels are local to a chunk.
  auto r = vkopt(largest + largest.substr(5));  // and again without INIT: two chunks
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(r.out, largest + largest.substr(5));

  // The optimizer would remove the GLUE, but the limit applies to the bytes read: 8185 + 1 = 8186
  // is too many, and nothing is written.
  auto big = vkopt(sized_procedure(2724, 1));
  EXPECT_EQ(big.status, 1);
  EXPECT_EQ(big.err, message(8186, "procedure too big"));
  EXPECT_EQ(big.out, "");

  // A byte string may fill the buffer up to 8191 bytes.
  std::string text(8183, 'x');
  // 5 bytes of INIT, 1 of opcode, 2 of length and 8183 of text make exactly 8191.
  std::string fits = Builder().op(INIT, 7, 1).str(STR, text);
  auto s = vkopt(fits);
  EXPECT_EQ(s.status, 0);
  EXPECT_EQ(s.out, fits);
  // One character more is refused at byte 5 + 1 + 2 = 8, as soon as the length is known and before
  // the text is consumed.
  auto over = vkopt(Builder().op(INIT, 7, 1).str(STR, text + "x").bytes());
  EXPECT_EQ(over.status, 1);
  EXPECT_EQ(over.err, message(8, "procedure too big"));
  // GSYM has a word ahead of the length, so the length is complete two bytes later, at 10.
  auto name = vkopt(Builder().op(INIT, 7, 1).name(GSYM, 1, text + "xx").bytes());
  EXPECT_EQ(name.err, message(10, "procedure too big"));
}

TEST(Chunks, ModuleWithoutProceduresIsOneChunk) {
  std::string m = Builder()
                      .op(INIT, 7, 1)
                      .op(DATA, 0)
                      .str(LIB, "vek")
                      .name(IPROC, 1, "vek_write")
                      .op(CMAP, 3, 2)
                      .op(DLAB, 2)
                      .str(STR, "hello")
                      .op(VEC, 3);
  // Nothing here can be rewritten, so the output must equal the input byte for byte, strings and
  // names included.
  auto r = vkopt(m);
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(r.err, "");
  EXPECT_EQ(r.out, m);
}

TEST(Chunks, EveryChunkIsOptimizedAndWrittenInOrder) {
  // A linked program: methods, procedures and the start-up code after them.
  std::string in = Builder()
                       .op(INIT, 7, 0)
                       .op(JUMP, 0)
                       .op(DATA, 0)
                       .op(CLAB, 2)
                       .op(MHDR)
                       .op(HINT, 1)
                       .op(LDI, 1)
                       .op(NUM, 1)
                       .op(ADD)
                       .op(SAVI, 1)
                       .op(ENDM)
                       .op(CLAB, 1)
                       .op(HDR)
                       .op(HINT, 0)
                       .op(NUM, 6)
                       .op(NUM, 7)
                       .op(MUL)
                       .op(POP)
                       .op(END)
                       .op(CLAB, 0)
                       .op(CALL, 1)
                       .op(CLEAN, 0)
                       .op(POP)
                       .op(NUM, 1)
                       .op(NUM, 1)
                       .op(SUB)
                       .op(BRT, 0)
                       .op(HALT, 0);
  auto r = vkopt(in);
  EXPECT_EQ(r.status, 0);
  // Each chunk shows its own rewrite: the load, add and save of instance word 1 become INCI 1 1, 6
  // * 7 folds to 42, and 1 - 1 gives 0, so BRT 0 can't branch and disappears with its condition.
  EXPECT_EQ(list(r.out), listing("INIT 7 0; JUMP 0; DATA 0; CLAB 2; MHDR; HINT 1; INCI 1 1; ENDM;"
                                 "CLAB 1; HDR; HINT 0; NUM 42; POP; END;"
                                 "CLAB 0; CALL 1; CLEAN 0; POP; HALT 0"));
}

TEST(Chunks, ArgumentsAreIgnoredAndOutputIsIdempotent) {
  // The first run puts the product before the sum and turns NUM 0; BRF 3 into JUMP 3, which goes
  // as well because CLAB 3 follows.
  std::string in = procedure("LDG 12; LDG 13; ADD; LDG 10; LDG 11; MUL; ADD; NUM 0; BRF 3; CLAB 3");
  auto once = vkopt(in);
  ASSERT_EQ(once.status, 0);
  // The second run reads the output of the first, with an argument that must have no effect. It
  // would differ if a rewrite undid itself or left work for another pass.
  auto twice = vek::test::run({vek::test::tool("vkopt"), "-x"}, once.out);
  EXPECT_EQ(twice.status, 0);
  EXPECT_EQ(twice.out, once.out);
}

}  // namespace
}  // namespace vek::optimizer::test
