// The loader: load faults, label resolution with forward references and
// marks, interface binding, and what occupies the text and data spaces.
#include <gtest/gtest.h>

#include "vm/test/program.h"

namespace vkx_test {
namespace {

// DATA 0 takes data bytes 0 and 1, so whatever a test adds to the data starts at 2; the capacity
// sums below count these two bytes.
Builder start() {
  Builder b;
  b.op(INIT, 7, 0).op(DATA, 0);
  return b;
}

std::string load_fault(const std::string& message) {
  return "VKX core fault: " + message + "\n" + std::string(kStartRegisters);
}

// n LDLAB instructions referring to labels from `first` on.
Builder forward(Builder b, int first, int n) {
  for (int i = 0; i < n; ++i) b.op(LDLAB, static_cast<uint16_t>(first + i));
  return b;
}

TEST(Loader, FaultsWhileLoading) {
  // Text and data hold 63488 bytes each. GLUE is a single zero byte, so 63488 of them leave no
  // room for another, and NUM with its two operand bytes does not fit after 63487. In the data,
  // DATA 0 and 31743 words of VEC (2 + 63486 bytes) fill the space; 31742 words leave 2 bytes,
  // which "ab" takes and its NUL overruns.
  struct Case {
    const char* name;
    Builder b;
    std::string message;
  } cases[] = {
      {"CLAB 4096", start().op(CLAB, 4096), "label too big"},
      {"DLAB 4096", start().op(DLAB, 4096), "label too big"},
      {"JUMP to 4096", start().op(JUMP, 4096), "label too big"},
      {"CREF to 4096", start().op(CREF, 4096), "label too big"},
      {"CLAB twice", start().op(CLAB, 5).op(GLUE).op(CLAB, 5), "duplicate label"},
      {"DLAB of a code label", start().op(CLAB, 5).op(DLAB, 5), "duplicate label"},
      {"jump never resolved", start().op(JUMP, 77).op(HALT, 0), "undefined label: 77"},
      {"CREF never resolved", start().op(CREF, 78), "undefined label: 78"},
      {"text full", start().raw(std::string(63488, '\0')).op(GLUE), "text segment overflow"},
      {"operand beyond the text", start().raw(std::string(63487, '\0')).op(NUM, 1), "text segment overflow"},
      {"DATA beyond the data", start().op(VEC, 31743).op(DATA, 1), "data segment overflow"},
      {"CREF beyond the data", start().op(VEC, 31743).op(CLAB, 5).op(CREF, 5), "data segment overflow"},
      {"VEC beyond the data", start().op(VEC, 31744), "data segment overflow"},
      {"STR NUL beyond the data", start().op(VEC, 31742).str(STR, "ab"), "data segment overflow"},
      {"interface ID 256", start().name(IPROC, 256, "vek_bpw"), "interface ID out of range: vek_bpw"},
      {"interface collision", start().name(IPROC, 3, "vek_memcopy").name(IPROC, 3, "vek_memcomp"),
       "internal error: interface collision: vek_memcomp"},
      {"unknown core name", start().name(IPROC, 1, "vek_nothing"), "unsupported interface: vek_nothing"},
      {"unknown System name", start().name(IPROC, 1, "system_stat"), "unsupported interface: system_stat"},
      {"unknown TTYCtl name", start().name(IPROC, 1, "ttyctl_getc"), "unsupported interface: ttyctl_getc"},
      {"names compare exactly", start().name(IPROC, 1, "VEK_WRITE"), "unsupported interface: VEK_WRITE"},
      // An empty detail is still a detail: the report keeps its ": ".
      {"an empty name", start().name(IPROC, 1, ""), "unsupported interface: "},
      {"CMAP first", start().op(CMAP, 1, 0), "CMAP without IPROC"},
      {"EXT", start().name(EXT, 1, "m_proc"), "unresolved external reference: m_proc"},
      {"IREF", start().name(IREF, 2, "vek_open"), "unresolved interface reference: vek_open"},
      {"513 marks", forward(start(), 1000, 513), "too many marks"},
  };
  for (Case& c : cases) {
    SCOPED_TRACE(c.name);
    RunResult r = run(c.b.bytes());
    EXPECT_EQ(r.err, load_fault(c.message));
    EXPECT_EQ(r.out, "");
    EXPECT_EQ(r.status, 2);
  }
}

TEST(Loader, SpacesMayBeFilledExactly) {
  // 63485 GLUEs and HALT fill the text; DATA 0, VEC and STR "a" the data.
  Builder b = start();
  // Data: 2 + 31742 * 2 + 2 = 63488 bytes, where "a" and its NUL are the last two. Text: 63485 + 3
  // = 63488. Status 6 shows that the HALT in the last three bytes was reached.
  b.op(VEC, 31742).str(STR, "a").raw(std::string(63485, '\0')).op(HALT, 6);
  RunResult r = run(b.bytes());
  EXPECT_EQ(r.err, "");
  EXPECT_EQ(r.status, 6);
}

TEST(Loader, ForwardReferencesInCodeAndDataArePatched) {
  Program p;
  // Data: the scratch word at 2, then table at 4 with two CREFs and a DREF
  // of labels defined later, then `later` at 10.
  uint16_t code = p.label(), later = p.label(), table = p.label();
  // Both CREFs wait for the same label, so defining `code` must patch more than one place.
  p.b.op(DLAB, table).op(CREF, code).op(CREF, code).op(DREF, later);
  p.op(JUMP, code).halt(9);  // 0..5; `code` is at 6
  p.op(CLAB, code);
  // DEREF takes an address and a word index, so index 2 reads the word at 4 + 2 * 2 = 8, the DREF,
  // which holds 10.
  p.push(Val::addr(table)).num(0).op(DEREF).out();
  p.push(Val::addr(table)).num(1).op(DEREF).out();
  p.push(Val::addr(table)).num(2).op(DEREF).out();
  p.op(LDG, later).out().op(LDGV, later).out().op(LDG, later).out();
  p.halt();
  p.b.op(DLAB, later).op(DATA, 0x1234);
  EXPECT_EQ(run_words(p), (std::vector<int>{6, 6, 10, 0x1234, 10, 0x1234}));
}

TEST(Loader, FiveHundredTwelveMarksAndTheirReuse) {
  // Text: 512 LDLAB (0..1535), the labels 1000.. on 512 GLUEs (1536..2047),
  // two outputs (22 bytes each), then a second round of 512 forward
  // references that the freed marks serve again.
  Builder b = start();
  b.name(IPROC, 1, "vek_write").op(CMAP, 3, 2).op(DLAB, 998).op(VEC, 1);
  // Pops the top word into label 998 and writes its two bytes. CLEAN 4 drops the three arguments
  // and the receiver, so a second call finds the next lower address on top.
  auto out = [&] {
    b.op(SAVG, 998).op(NUM, 1).op(LDGV, 998).op(NUM, 2).op(NUM, 0);
    b.op(ICALL, 1).op(CLEAN, 4).op(POP);
  };
  b = forward(b, 1000, 512);
  // Each CLAB resolves the one reference to its label and so frees a mark; without that the second
  // round would fault with "too many marks".
  for (int i = 0; i < 512; ++i) b.op(CLAB, static_cast<uint16_t>(1000 + i)).op(GLUE);
  out();
  out();
  b = forward(b, 2000, 512);  // 2092..3627
  out();
  b.op(HALT, 0);  // at 3650
  for (int i = 0; i < 512; ++i) b.op(CLAB, static_cast<uint16_t>(2000 + i)).op(GLUE);
  RunResult r = run(b.bytes());
  EXPECT_EQ(r.err, "");
  // The top address belongs to the last label of a round: 1511 at 1536 + 511, then 1510 below it.
  // The second round's labels start at 3650 + 3 = 3653.
  EXPECT_EQ(words(r.out), (std::vector<int>{1536 + 511, 1536 + 510, 3653 + 511}));
}

TEST(Loader, OnlyInstructionsOccupyTheText) {
  Program p;
  uint16_t a = p.label(), c = p.label(), d = p.label();
  p.op(GLUE);
  // If anything on this line or the next two took text, a would move from 1, the byte after the
  // first GLUE.
  p.op(HINT, 3).b.str(LIB, "vek").name(PUB, a, "m_a").name(GSYM, d, "g").name(LSYM, 1, "l");
  p.b.name(ISYM, 0, "i").op(DLAB, d).op(DATA, 1).op(CREF, a).op(DREF, d).op(VEC, 2).str(STR, "s");
  p.b.name(IPROC, 9, "vek_bpw").op(CMAP, 0, 0);
  // LINE is an instruction with an operand: its 3 bytes and the GLUE's 1 put c at 1 + 4 = 5.
  p.op(CLAB, a).op(LINE, 7).op(GLUE).op(CLAB, c);  // a at 1, c at 5
  p.op(LDLAB, a).out().op(LDLAB, c).out().halt();
  EXPECT_EQ(run_words(p), (std::vector<int>{1, 5}));
}

TEST(Loader, DataDirectiveSizes) {
  // Each directive stands between two labels, and the program itself subtracts their addresses.
  // STR counts its NUL and rounds up to whole words: "abcd" needs 5 bytes and takes 6. VEC 0 still
  // takes one word.
  struct Case {
    const char* name;
    Builder directive;
    int bytes;
  } cases[] = {
      {"DATA", Builder().op(DATA, 5), 2},
      {"CREF", Builder().op(CREF, 0), 2},
      {"STR of 3 bytes", Builder().str(STR, "abc"), 4},
      {"STR of 4 bytes", Builder().str(STR, "abcd"), 6},
      {"STR of 0 bytes", Builder().str(STR, ""), 2},
      {"VEC 0", Builder().op(VEC, 0), 2},
      {"VEC 3", Builder().op(VEC, 3), 6},
  };
  Program p;
  p.op(CLAB, 0);  // for the CREF
  std::vector<int> expected;
  for (Case& c : cases) {
    uint16_t before = p.label(), after = p.label();
    p.b.op(DLAB, before).raw(c.directive.bytes()).op(DLAB, after);
    p.push(Val::addr(after)).push(Val::addr(before)).op(SUB).out();
    expected.push_back(c.bytes);
  }
  p.halt();
  EXPECT_EQ(run_words(p), expected);
}

TEST(Loader, StringBytesAndTheirNul) {
  Program p;
  uint16_t s = p.str(std::string("a\0\xFF", 3));
  p.print(s, 4).halt();
  EXPECT_EQ(run(p.bytes()).out, std::string("a\0\xFF\0", 4));
}

TEST(Loader, RepeatedIprocKeepsTheBindingAndTakesTheNextCmap) {
  Program p;
  p.b.name(IPROC, 2, "vek_bpw").name(IPROC, 3, "vek_memfill").op(CMAP, 3, 1);
  // memfill keeps its own CMAP and still fills the buffer, while the 17 arguments of ID 2 fault
  // only when it is called, after that output.
  p.b.name(IPROC, 2, "vek_bpw").op(CMAP, 17, 0);  // to ID 2, the most recent IPROC
  uint16_t buf = p.vec(2);
  p.icall(3, {Val::addr(buf), 'z', 3}).out().print(buf, 4);
  p.icall(2, {}).halt();
  RunResult r = run(p.bytes());
  EXPECT_EQ(r.out, std::string("\0\0zzz\0", 6));
  // Only the first line is compared, since the registers have moved by the time of the call.
  EXPECT_EQ(r.err.substr(0, r.err.find('\n')), "VKX core fault: too many arguments in ICALL: vek_bpw");
}

TEST(Loader, MissingBytesAtTheEndReadAsFF) {
  // HALT with one operand byte: its operand is 0xFF05.
  RunResult r = run(start().op(GLUE).raw("\xC4\x05").bytes());
  EXPECT_EQ(r.err, "");
  // An exit status keeps the low 8 bits, so 0xFF05 arrives as 5.
  EXPECT_EQ(r.status, 5);
}

}  // namespace
}  // namespace vkx_test
