// What vkdpf keeps and what it drops, on crafted linked programs.
#include <gtest/gtest.h>

#include "vcode/listing.h"
#include "dpfilter/test/programs.h"

using namespace vek::vcode;
using namespace vek::dpfilter::test;
using vek::test::RunResult;

namespace {

// A program as pieces, each kept or dropped: the input is all of them, the
// expected output the kept ones.
struct Piece {
  std::string bytes;
  bool kept;
};
Piece keep(const std::string& b) { return {b, true}; }
Piece drop(const std::string& b) { return {b, false}; }

struct Case {
  const char* name;
  // In program order: the pieces are joined without separators, so where a case splits its bytes
  // only decides what is kept, not what the tool reads.
  std::vector<Piece> pieces;
};

// Builds the input and the expected output in one pass over the pieces, so the kept ones must come
// out in their original order with nothing added between them.
void expect_filtered(const Case& c) {
  std::string in, want;
  for (const Piece& p : c.pieces) {
    in += p.bytes;
    if (p.kept) want += p.bytes;
  }
  RunResult r = filter(in);
  EXPECT_EQ(r.status, 0) << c.name;
  EXPECT_EQ(r.err, "") << c.name;
  // The listings are compared first because a difference between them is readable in the failure
  // message.
  EXPECT_EQ(list(r.out), list(want)) << c.name;
  // The bytes decide: this also fails when two different outputs happen to list alike. EXPECT_TRUE
  // keeps the raw bytes out of the message.
  EXPECT_TRUE(r.out == want) << c.name;
}

// Each case turns on which labels are reached and on where a procedure starts and stops. In the
// CALL and LDLAB case, 1 refers to 2 and 2 to 3, so these stay; 4 calls 3 as well, but nothing
// refers to 4, so it goes and takes 5 and 6 with it. A CLAB inside a body, such as label 10 before
// NUM, must not be taken for the start of a procedure, or writing could resume in the middle of a
// dropped one.
TEST(Filter, KeepsWhatIsReachableAndDropsTheRest) {
  const Case cases[] = {
      {"empty input", {}},
      {"a program without procedures passes unchanged",
       {keep(head()), keep(B().op(DLAB, 5).op(DATA, 3).str(STR, "hi").name(GSYM, 5, "m_x")),
        keep(B().op(CLAB, 0).op(NUM, 2).op(HALT, 0))}},
      {"without INIT there is no entry, and no procedure is reached",
       {keep(B().op(DATA, 0)), drop(proc(1, B().op(NUM, 1).op(POP))), keep(B().op(DATA, 7))}},
      {"an unreachable procedure goes from its CLAB to its END; what lies between stays",
       {keep(head()), keep(B().op(DLAB, 3).op(DATA, 7)),
        drop(proc(2, B().op(LINE, 4)
                         .op(LDL, -2)
                         .op(BRF, 10)
                         .str(LIB, "x")
                         .name(LSYM, 2, "i")
                         .op(CLAB, 10)
                         .op(NUM, 0)
                         .op(POP))),
        keep(B().name(GSYM, 3, "m_g").op(HINT, 2)), keep(proc(1, B().op(NUM, 1).op(POP))), keep(tail({1}))}},
      {"CALL and LDLAB reach procedures; what only an unreachable one reaches goes with it",
       {keep(head()), keep(proc(1, B().op(LDLAB, 2).op(CALR).op(CLEAN, 0).op(POP))), keep(proc(2, call(3))),
        keep(proc(3, "")), drop(proc(4, call(5) + call(3))), drop(proc(5, B().op(LDLAB, 6))),
        drop(proc(6, "")), keep(tail({1}))}},
      {"a CREF in static data is a root; a CREF inside a procedure is a reference",
       {keep(head()), keep(B().op(DLAB, 9).op(CREF, 6).op(DATA, 0)), keep(proc(6, call(7))),
        keep(proc(7, "")), drop(proc(8, B().op(CREF, 4))), drop(proc(4, "")), keep(proc(1, "")),
        keep(tail({1}))}},
      {"recursion and mutual recursion do not keep unreachable procedures",
       {keep(head()), keep(proc(1, call(1))), drop(proc(2, call(2))), drop(proc(3, call(4))),
        drop(proc(4, call(3))), keep(tail({1}))}},
      {"methods open with MHDR and close with ENDM",
       {keep(head()), drop(method(2, B().op(LDI, 0).op(POP))), keep(method(3, B().op(SELF).op(POP))),
        keep(proc(1, B().op(NUM, 40).op(CALL, 3).op(CLEAN, 1).op(POP))), keep(tail({1}))}},
      {"a local label at the very end of a dropped procedure does not end the dropping early",
       {keep(head()), drop(proc(2, B().op(NUM, 0).op(BRF, 11).op(NUM, 1).op(POP).op(CLAB, 11))),
        keep(B().op(DATA, 9)), drop(method(3, B().op(CLAB, 12))), keep(B().op(DATA, 8)), keep(tail({}))}},
      {"a label just before a procedure's CLAB stays, the procedure is still dropped",
       {keep(head()), keep(B().op(CLAB, 20)), drop(proc(2, call(3))), drop(proc(3, "")),
        keep(B().op(CLAB, 21)), keep(proc(4, "")), keep(tail({4}))}},
      {"the entry label opens a procedure whatever follows it",
       {keep(B().op(INIT, 7, 5).op(JUMP, 5).op(DATA, 0)), keep(proc(1, "")), drop(proc(2, "")),
        keep(B().op(CLAB, 5).raw(call(1)).op(HALT, 0))}},
      {"a procedure left open ends where the entry label's code begins",
       {keep(head()), keep(proc(1, "")), drop(B().op(CLAB, 2).op(HDR).op(NUM, 1).op(POP)), keep(tail({1}))}},
      {"labels up to 4095 are accepted",
       {keep(head()), keep(proc(4095, B().op(LDLAB, 4094))), keep(proc(4094, "")), drop(proc(4093, "")),
        keep(tail({4095}))}},
  };
  for (const Case& c : cases) expect_filtered(c);
}

// Use is recorded while the input is first read, before reachability is known, which is why an
// ICALL in a dropped procedure still keeps its IPROC. IDs 1023 and 1024 sit on either side of the
// limit: an ICALL with 1024 is an error, but an IPROC with 1024 merely counts as unused. The last
// case checks that handling an IPROC restores the previous writing state instead of switching
// writing on.
TEST(Filter, DropsUnusedInterfaceBindingsWithTheirCmap) {
  const Case cases[] = {
      {"a used IPROC stays with its CMAP, an unused one goes with its CMAP",
       {keep(head()), keep(B().name(IPROC, 1, "vek_write").op(CMAP, 3, 2)),
        drop(B().name(IPROC, 2, "vek_read").op(CMAP, 3, 2)),
        keep(B().name(IPROC, 1023, "vek_bpw").op(CMAP, 0, 0)),
        keep(proc(1, B().op(ICALL, 1).op(ICALL, 1023))), keep(tail({1}))}},
      {"an IPROC without CMAP goes alone; the instruction after it stays",
       {keep(head()), drop(B().name(IPROC, 3, "vek_close")), keep(B().op(DATA, 4)),
        drop(B().name(IPROC, 4, "vek_open")), keep(B().name(IPROC, 5, "vek_seek")),
        keep(proc(1, B().op(ICALL, 5))), keep(tail({1}))}},
      {"an ICALL counts wherever it stands, even in a dropped procedure",
       {keep(head()), keep(B().name(IPROC, 1, "vek_write").op(CMAP, 3, 2)), drop(proc(2, B().op(ICALL, 1))),
        keep(tail({}))}},
      {"an IPROC whose ID no ICALL can name is dropped",
       {keep(head()), drop(B().name(IPROC, 1024, "vek_write").op(CMAP, 3, 2)),
        drop(B().name(IPROC, 0xFFFF, "vek_read")), keep(tail({}))}},
      {"an IPROC inside a dropped procedure stays dropped, even when used",
       {keep(head()), drop(B().op(CLAB, 2).op(HDR).name(IPROC, 1, "vek_write").op(CMAP, 3, 2).op(END)),
        keep(proc(1, B().op(ICALL, 1))), keep(tail({1}))}},
  };
  for (const Case& c : cases) expect_filtered(c);
}

// Enough procedures and string bytes to cross the 1024-byte buffers many
// times, with look-ahead reads falling on refills.
TEST(Filter, LongProgramsAcrossBufferBoundaries) {
  // The 3000-byte string alone spans several buffers before the first procedure is reached.
  std::vector<Piece> pieces{keep(head()), keep(B().op(DLAB, 1).str(STR, std::string(3000, 'k')))};
  // l % 3: 1 a root that calls l + 1, 2 reached from l − 1, 0 unreachable.
  B roots;
  // For example, 3 calls 4, but nothing refers to 3, so it is dropped; 4 is a root and calls 5, so
  // both stay. The last label, 599, leaves remainder 2 and calls nothing, so no call points past
  // the end.
  for (uint16_t l = 3; l < 600; ++l) {
    B body;
    // Strings of differing lengths shift the instructions that follow, so that buffer ends fall at
    // varied places within them.
    if (l % 7 == 0) body.str(STR, std::string(l, 'd'));
    if (l % 3 != 2) body.raw(call(l + 1));
    if (l % 3 == 1) roots.op(CREF, l);
    pieces.push_back(l % 3 ? keep(proc(l, body)) : drop(proc(l, body)));
    // Stands outside the procedures, so it must survive even right after a dropped one. Its
    // operand is the label, so a listing shows which one is missing.
    pieces.push_back(keep(B().op(DATA, l)));
  }
  // The roots come after all the procedures they name, so the right output depends on the whole
  // input being read before anything is dropped. They must stay outside a procedure, where a CREF
  // would count as that procedure's reference and not as a root.
  pieces.push_back(keep(roots));
  pieces.push_back(keep(tail({})));
  expect_filtered({"long", pieces});
}

}  // namespace
