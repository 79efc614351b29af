// Every error of vkcgexe: the exact line on standard error (pass, input
// position, message), exit status 1, and no temporary file left behind.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include "codegen/test/support.h"

namespace vek::codegen::test {
namespace {

// Wraps a body in the INIT instruction that the version check wants. INIT takes five bytes, an
// opcode and two words, and a one-operand instruction takes three, which is how the fixed
// positions below are worked out.
std::string init(const Builder& body) { return Builder().op(INIT, kVersion, 0).raw(body.bytes()).bytes(); }

std::string repeat(const Builder& one, int n) {
  std::string s;
  for (int i = 0; i < n; ++i) s += one.bytes();
  return s;
}

// One failing input and the line it must produce. `position` counts the input bytes consumed when
// the error is raised, not the offset of the faulty instruction: "hello" fails on its first byte
// and so reports 1.
struct Case {
  const char* name;
  std::string input;
  int pass;
  int64_t position;  // -1: the whole input
  std::string text;  // the message, with "internal error: " where it belongs
};

// Runs each case in a temporary directory of its own, so that a file left behind by one case can't
// disturb the next. The scoped trace names the case in a failure.
void expect_errors(const std::vector<Case>& cases) {
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TempDir dir;
    auto r = vkcgexe(dir, c.input);
    // A negative position stands for an error found only once the last byte has been read, which
    // saves counting bytes in most cases.
    uint64_t position = c.position < 0 ? c.input.size() : static_cast<uint64_t>(c.position);
    std::string expected = message(c.pass, position, c.text);
    // For internal errors the prefix goes in front of the whole line, not in front of the message
    // text. It is 16 characters long, so it is cut off there and put back before the formatted
    // line.
    if (c.text.starts_with("internal error: "))
      expected = "internal error: " + message(c.pass, position, c.text.substr(16));
    EXPECT_EQ(r.err, expected);
    EXPECT_EQ(r.status, 1);
    // An error in pass 1 must leave standard output empty. Pass 2 has already begun to write when
    // it fails, so its output is checked separately in Pass2KeepsWhatItWrote.
    if (c.pass == 1) {
      EXPECT_EQ(r.out, "");
    }
    EXPECT_FALSE(vek::test::exists(dir.file("vkcgexe.tmp")));
    EXPECT_FALSE(vek::test::exists(dir.file("vkcgdata.tmp")));
  }
}

// Errors from reading the input and from instructions that are refused. A compare reads the next
// opcode to see whether a branch can be fused with it, so a bad opcode or a cut operand behind EQU
// or LESS is reported while the compare is being handled.
std::vector<Case> input_cases() {
  // The case built from this expects position 8: five bytes of INIT, then the STR opcode and its
  // length word. The string is refused by its length, before its text is read.
  std::string long_string(516, 's');
  return {
      {"empty input", "", 1, 0, "magic match failed"},
      {"not Vcode", "hello", 1, 1, "magic match failed"},
      {"Vcode version", Builder().op(INIT, 6, 0).bytes(), 1, -1, "unsupported Vcode version"},
      {"invalid opcode", init(Builder().op(NUM, 1).byte(0x59)), 1, -1, "invalid opcode"},
      {"invalid opcode read ahead by a compare", init(Builder().op(NUM, 1).op(NUM, 2).op(EQU).byte(0xD9)), 1,
       -1, "invalid opcode"},
      {"cut in an operand", init(Builder().byte(code(NUM)).byte(1)), 1, -1, "unexpected end of input"},
      {"cut in a fused branch", init(Builder().op(NUM, 1).op(NUM, 2).op(LESS).byte(code(BRF))), 1, -1,
       "unexpected end of input"},
      {"cut in a string", init(Builder().op(STR, 4).raw("ab")), 1, -1, "unexpected end of input"},
      {"string of 516 bytes", init(Builder().str(STR, long_string)), 1, 8, "string too long"},
      {"SYS", init(Builder().op(SYS, 1)), 1, -1, "The SYS mechanism is not supported by VKCGEE"},
      {"CALX", init(Builder().op(CALX, 1)), 1, -1, "unresolved CALX (external reference)"},
      {"ICALX", init(Builder().op(ICALX, 1)), 1, -1, "unresolved ICALX (external interface)"},
      {"LINE", init(Builder().op(LINE, 3)), 1, -1, "internal error: unknown instruction in GENERATE()"},
      {"GSYM", init(Builder().name(GSYM, 3, "g")), 1, -1,
       "internal error: unknown instruction in GENERATE()"},
      {"LSYM", init(Builder().name(LSYM, 3, "l")), 1, -1,
       "internal error: unknown instruction in GENERATE()"},
      {"ISYM", init(Builder().name(ISYM, 3, "i")), 1, -1,
       "internal error: unknown instruction in GENERATE()"},
  };
}

TEST(Errors, Input) { expect_errors(input_cases()); }

// Misuse of the operand stack that the translator models. Each sequence supplies just enough
// operands to reach the intended check: ADD alone has too few operands, while NUM, NEG, ADD gets
// past that check and fails with a stack underflow instead. NUM and DUP before END leave values
// that no POP has removed.
std::vector<Case> operand_model_cases() {
  return {
      {"PUSH", init(Builder().op(HDR).op(DUP)), 1, -1, "internal error: accumulator not active in PUSH()"},
      {"POP", init(Builder().op(POP)), 1, -1, "internal error: stack underflow in POP()"},
      {"UNARY", init(Builder().op(NEG)), 1, -1, "internal error: accumulator not active in UNARY()"},
      {"BINARY", init(Builder().op(ADD)), 1, -1, "internal error: too few operands in BINARY()"},
      {"@local", init(Builder().op(NUM, 1).op(LDLV, 1).op(ADD)), 1, -1, "internal error: @local in BINARY()"},
      {"@ivar", init(Builder().op(NUM, 1).op(LDIV, 1).op(ADD)), 1, -1, "internal error: @ivar in BINARY()"},
      {"BINARY underflow", init(Builder().op(NUM, 1).op(NEG).op(ADD)), 1, -1,
       "internal error: stack underflow in BINARY()"},
      {"STORE", init(Builder().op(SAVL, 1)), 1, -1, "internal error: too few operands in STORE()"},
      {"STORE without an address", init(Builder().op(NUM, 1).op(STORE)), 1, -1,
       "internal error: too few operands in STORE()"},
      {"CALR", init(Builder().op(CALR)), 1, -1, "internal error: no active reg in PCALL(CALR)"},
      {"BRANCH", init(Builder().op(CLAB, 20).op(BRF, 20)), 1, -1,
       "internal error: too few operands in BRANCH()"},
      {"UNEXT", init(Builder().op(CLAB, 20).op(NUM, 1).op(UNEXT, 20)), 1, -1,
       "internal error: too few operands in GENERATE(?NEXT)"},
      {"SWAP", init(Builder().op(NUM, 1).op(SWAP)), 1, -1,
       "internal error: too few operands in GENERATE(SWAP)"},
      {"a value left at END", init(Builder().op(HDR).op(NUM, 1).op(DUP).op(END)), 1, -1,
       "unbalanced stack at END"},
  };
}

TEST(Errors, OperandModel) { expect_errors(operand_model_cases()); }

// Limits of the label tables and segments. VEC counts words, so 0x7F80 asks for 0xFF00 bytes and
// is refused; 0x7F7F takes 0xFEFE bytes, after which one DATA word still fits and the second
// fails. Labels that are never defined show up only in pass 2, since a definition could follow
// until the input ends.
std::vector<Case> label_and_data_cases() {
  Builder bss_ref;
  bss_ref.op(DREF, 5);
  Builder forward_ref;
  forward_ref.op(DREF, 99);
  // The label comes first here, so each DREF already refers to a known BSS label and counts as a
  // BSS reference.
  std::string bss_refs = init(Builder().op(DLAB, 5).op(VEC, 1).raw(repeat(bss_ref, 513)));
  // Here the label comes last, so each DREF is a forward reference. The error is expected right
  // behind the 1025th, before DLAB is read.
  std::string forward_refs = init(Builder().raw(repeat(forward_ref, 1025)).op(DLAB, 99).op(DATA, 0));
  // HALT becomes seven bytes. With the 16-byte stub, 9357 of them end at 65515, below 0xFFEF
  // (65519), and the 9358th would end at 65522. The remaining ones only make sure that the limit
  // is passed.
  std::string halts = init(Builder().raw(repeat(Builder().op(HALT, 0), 9400)));
  return {
      {"label 4096 defined", init(Builder().op(CLAB, 4096)), 1, -1, "mklabel: label too big"},
      {"label defined twice", init(Builder().op(CLAB, 20).op(CLAB, 20)), 1, -1, "label redefinition"},
      {"VEC without DLAB defines label 0", init(Builder().op(VEC, 1).op(CLAB, 0)), 1, -1,
       "label redefinition"},
      {"STR without DLAB defines label 0", init(Builder().str(STR, "ab").op(CLAB, 0)), 1, -1,
       "label redefinition"},
      {"label 4096 used", init(Builder().op(LDG, 4096).op(POP)), 1, -1, "find: label too big"},
      {"label never defined", init(Builder().op(NUM, 1).op(POP).op(JUMP, 99)), 2, -1, "undefined label"},
      {"data reference never completed", init(Builder().op(DREF, 99).op(HALT, 0)), 2, -1, "undefined label"},
      {"BSS beyond the segment", init(Builder().op(DLAB, 5).op(VEC, 0x7F80)), 1, -1, "data segment overflow"},
      {"data behind a full BSS", init(Builder().op(DLAB, 5).op(VEC, 0x7F7F).op(DATA, 1).op(DATA, 2)), 1, -1,
       "data segment overflow"},
      {"string behind a full BSS",
       init(Builder().op(DLAB, 5).op(VEC, 0x7F00).str(STR, std::string(255, 's'))), 1, -1,
       "data segment overflow"},
      {"513 BSS references", bss_refs, 1, static_cast<int64_t>(bss_refs.size()), "too many BSS references"},
      {"1025 forward references", forward_refs, 1, 5 + 3 * 1025, "too many forward references"},
      {"text beyond 0xFFEF", halts, 1, 5 + 3 * 9358, "text segment overflow"},
      {"ICALL of an unbound ID", init(Builder().op(NUM, 0).op(ICALL, 1).op(CLEAN, 1).op(POP)), 2, 11,
       "bad interface mapping"},
  };
}

TEST(Errors, LabelsAndData) { expect_errors(label_and_data_cases()); }

// The improved code refuses the same input with the same line, but for
// the text that only the default's larger code cannot hold.
TEST(Errors, TheImprovedCodeFailsAlike) {
  std::vector<Case> all = input_cases();
  for (auto more : {operand_model_cases(), label_and_data_cases()})
    all.insert(all.end(), more.begin(), more.end());
  for (const Case& c : all) {
    SCOPED_TRACE(c.name);
    // Five bytes for each HALT let these 9400 fit, so this input would not fail here. The block
    // behind the loop tests the limit with a longer one.
    if (std::string_view(c.name) == "text beyond 0xFFEF") continue;
    TempDir dir;
    auto plain = vkcgexe(dir, c.input);
    auto improved = vkcgexe(dir, c.input, {}, {{"VKCGEXE_IMPROVE", "1"}});
    EXPECT_EQ(improved.err, plain.err);
    EXPECT_EQ(improved.status, 1);
    EXPECT_FALSE(vek::test::exists(dir.file("vkcgexe.tmp")));
    EXPECT_FALSE(vek::test::exists(dir.file("vkcgdata.tmp")));
  }
  // HALT takes five bytes there: the 13101st reaches 0xFFEF.
  TempDir dir;
  // Counting the 16-byte stub, 13100 HALTs end at 65516 and one more at 65521, past 65519.
  std::string halts = init(Builder().raw(repeat(Builder().op(HALT, 0), 13200)));
  auto r = vkcgexe(dir, halts, {}, {{"VKCGEXE_IMPROVE", "1"}});
  EXPECT_EQ(r.err, message(1, 5 + 3 * 13101, "text segment overflow"));
  EXPECT_EQ(r.status, 1);
}

TEST(Errors, TemporaryFiles) {
  TempDir dir;
  std::string p = init(Builder().op(HALT, 0));
  auto r = vkcgexe(dir, p, {"-T", dir.file("missing")});
  EXPECT_EQ(r.err, message(1, 0, "cannot create temporary file"));
  EXPECT_EQ(r.status, 1);

  // Something that is not a stale file of ours stands in the way.
  ASSERT_EQ(::mkdir(dir.file("vkcgdata.tmp").c_str(), 0700), 0);
  // The directory blocks only the second file, so this run fails after vkcgexe.tmp has been dealt
  // with and must still leave none behind.
  r = vkcgexe(dir, p);
  EXPECT_EQ(r.err, message(1, 0, "cannot create data file"));
  EXPECT_FALSE(vek::test::exists(dir.file("vkcgexe.tmp")));
  ::rmdir(dir.file("vkcgdata.tmp").c_str());

  // The link points to a name that doesn't exist. Opening the temporary file through it would
  // create `target`, so the run has to fail and the name must stay absent.
  ASSERT_EQ(::symlink(dir.file("target").c_str(), dir.file("vkcgexe.tmp").c_str()), 0);
  r = vkcgexe(dir, p);
  EXPECT_EQ(r.err, message(1, 0, "cannot create temporary file"));
  EXPECT_FALSE(vek::test::exists(dir.file("target")));
}

TEST(Errors, OutputThatCannotBeWritten) {
  TempDir dir;
  vek::test::write_file(dir.file("p.vx"), init(Builder().op(HALT, 0)));
  vek::test::RunOptions o;
  o.cwd = dir.path();
  o.env = {{"TMP", dir.path()}};
  // Writes to /dev/full fail with "no space left", which forces the error in pass 2. Position 8 is
  // the whole input, five bytes of INIT and three of HALT.
  auto r = vek::test::run({"/bin/sh", "-c", vek::test::tool("vkcgexe") + " < p.vx > /dev/full"}, {}, o);
  EXPECT_EQ(r.err, message(2, 8, "file write error"));
  EXPECT_EQ(r.status, 1);
  EXPECT_FALSE(vek::test::exists(dir.file("vkcgexe.tmp")));
  EXPECT_FALSE(vek::test::exists(dir.file("vkcgdata.tmp")));
}

// What an error in pass 2 leaves on standard output: the header, the stub
// and the code translated up to the failing instruction.
TEST(Errors, Pass2KeepsWhatItWrote) {
  struct Case {
    const char* name;
    std::string program;
    // In the first case only NUM has produced code, since the jump fails before it is written. In
    // the second, HALT's seven bytes are followed by nine "Z" (5A) up to a multiple of 16, then by
    // the data word 7; the DREF behind it fails.
    std::string code;  // hexadecimal, behind the stub
    std::string err;
  } cases[] = {
      {"a jump to a label never defined",
       Builder().op(INIT, kVersion, 0).op(NUM, 1).op(POP).op(JUMP, 99).bytes(), "B8 01 00",
       message(2, 12, "undefined label")},
      {"a data word whose label never comes",
       Builder().op(INIT, kVersion, 0).op(DATA, 7).op(DREF, 99).op(HALT, 0).bytes(),
       "B8 00 00 B4 4C CD 21 5A 5A 5A 5A 5A 5A 5A 5A 5A 07 00", message(2, 14, "undefined label")},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TempDir dir;
    auto r = vkcgexe(dir, c.program);
    EXPECT_EQ(r.err, c.err);
    EXPECT_EQ(r.status, 1);
    // Stops the test early, because substr throws when its start lies beyond the end. The 48 bytes
    // are the 32 of the MZ header and the 16 of the stub.
    ASSERT_GE(r.out.size(), 48u);
    EXPECT_EQ(r.out.substr(0, 2), "MZ");
    EXPECT_EQ(hex(r.out.substr(32, 2)), "8C C8");
    EXPECT_EQ(hex(r.out.substr(48)), c.code);
  }
}

// Killed while it waits for input: the handler removes both files.
TEST(Errors, InterruptRemovesTemporaryFiles) {
  TempDir dir;
  vek::test::RunOptions o;
  o.cwd = dir.path();
  o.env = {{"TMP", dir.path()}};
  // Descriptor 3 keeps the pipe open after a single byte, so the program blocks on its next read
  // instead of meeting the end of input. The loop waits for vkcgdata.tmp, so that the signal
  // arrives when both files exist, as the first `ls` shows.
  std::string script = "mkfifo in; " + vek::test::tool("vkcgexe") +
                       " < in > /dev/null 2>&1 & pid=$!; exec 3> in; printf '\\315' >&3; "
                       "while [ ! -e vkcgdata.tmp ]; do sleep 0.05; done; ls; kill -TERM $pid; "
                       "wait $pid; echo status $?; ls";
  auto r = vek::test::run({"/bin/sh", "-c", script}, {}, o);
  // 143 is 128 plus 15, the number of SIGTERM. After it only the pipe itself is left.
  EXPECT_EQ(r.out, "in\nvkcgdata.tmp\nvkcgexe.tmp\nstatus 143\nin\n");
}

}  // namespace
}  // namespace vek::codegen::test
