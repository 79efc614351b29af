/*
 * Runs the vkld program as a separate process and checks it from outside: tests build Vcode
 * modules with Builder, feed them to standard input in a temporary directory, and compare output,
 * messages, exit status and LIBDIR. Three tables drive the parameterized suites: kLinks holds
 * programs with their full results, kFits inputs that just stay inside a limit, and kStops inputs
 * that end the run with a fatal message. The last two mirror the linker's pool and map sizes, so
 * changing such a size means changing rows in both. The single tests at the end cover exact bytes,
 * a nearly full name tree, buffered output, LIBDIR replacement and failing streams.
 */
#include <gtest/gtest.h>

#include <cctype>
#include <csignal>
#include <cstdio>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "tests/harness/harness.h"
#include "vcode/listing.h"
#include "vcode/vcode.h"

using namespace vek::vcode;
namespace t = vek::test;

namespace {

// A linker that stops early leaves part of a large input unread.
const bool kIgnorePipeSignal = [] {
  // With the signal ignored, writing to a pipe whose reader has exited fails with an error the
  // caller can handle. With the default action it would kill the whole test process. The
  // initialiser of a namespace-scope constant does this, so no test has to ask for it.
  std::signal(SIGPIPE, SIG_IGN);
  return true;
}();

// A module as the compiler begins it: INIT, the preamble that runs the
// module on its own, and the data word 0.
Builder module(uint16_t init = 1) {
  // The preamble's CALL names label 1 whatever init is, and module(0) relies on that to build a
  // module without a body. The linker consumes the preamble: in the expected listings the first
  // module starts with INIT 7 0 and JUMP 0, and later modules keep only their DATA 0. The caller
  // adds a body at label 1, usually with body().
  Builder b;
  b.op(INIT, 7, init).op(CALL, 1).op(HALT, 0).op(DATA, 0);
  return b;
}

// Builders convert to std::string on the way into the list, so a call can mix unfinished Builder
// chains with plain byte strings. The parts are joined with nothing between them, because a module
// simply ends where the next INIT begins.
std::string cat(std::initializer_list<std::string> parts) {
  std::string s;
  for (const auto& p : parts) s += p;
  return s;
}

// What one run leaves behind. libdir is optional so that a test can tell a LIBDIR that is not
// there from one with the wrong contents.
struct Linked {
  t::RunResult run;
  std::optional<std::string> libdir;
};

// Runs vkld in a fresh directory, optionally holding an older LIBDIR.
Linked link(const std::string& input, std::optional<std::string> old_libdir = std::nullopt) {
  // The linker opens LIBDIR by its bare name, so the working directory decides which file it
  // touches. The older file has to exist before the run, and the result has to be read before dir
  // goes out of scope.
  t::TempDir dir;
  if (old_libdir) t::write_file(dir.file("LIBDIR"), *old_libdir);
  t::RunOptions o;
  o.cwd = dir.path();
  Linked l;
  l.run = t::run({t::tool("vkld")}, input, o);
  l.libdir = t::read_file(dir.file("LIBDIR"));
  return l;
}

// Test names from the rows' descriptions.
template <class Row>
std::string row_name(const testing::TestParamInfo<Row>& info) {
  // googletest accepts only letters, digits and underscores in these names and requires them to be
  // unique within a suite, so two descriptions must differ in more than punctuation: "a-b" and "a
  // b" would both become a_b. The cast is needed because isalnum is undefined for negative char
  // values.
  std::string n;
  for (const char* p = info.param.what; *p; ++p) n += std::isalnum(static_cast<unsigned char>(*p)) ? *p : '_';
  return n;
}

// googletest finds PrintTo by argument-dependent lookup, since the row types live in the same
// namespace, and then prints a failing row by its description instead of as raw bytes. The
// constraint keeps this template away from types that have no what member.
template <class Row>
requires requires(const Row& r) { r.what; }
void PrintTo(const Row& row, std::ostream* os) { *os << row.what; }

// The complete expected standard error of a run that stops, so comparing with it also proves that
// no other message came before or after. Lines end in CR LF.
std::string fatal(size_t position, const char* message) {
  return "VKLD: " + std::to_string(position) + ": " + message + "\r\n";
}

// The defaults describe a clean run of a program that names no further library: no messages,
// status 0 and a LIBDIR with "vek" alone. That entry is expected even when no module has a LIB
// directive, and even for empty input. A row spells out only what differs.
struct Case {
  const char* what;
  std::string input;
  std::string listing;
  std::string err = "";
  int status = 0;
  std::string libdir = "vek\r\n";
};

class Links : public testing::TestWithParam<Case> {};

TEST_P(Links, ProgramLibdirMessagesAndStatus) {
  const Case& c = GetParam();
  Linked l = link(c.input);
  // Comparing listings instead of bytes makes a failure readable as instructions. The four checks
  // are EXPECT and not ASSERT, so a wrong program still shows its messages and status as well.
  EXPECT_EQ(list(l.run.out), c.listing);
  EXPECT_EQ(l.run.err, c.err);
  EXPECT_EQ(l.run.status, c.status);
  EXPECT_EQ(l.libdir, c.libdir);
}

// The alphabet repeats every 26 bytes, which does not divide the buffer size: 1024 = 39 * 26 + 10.
// A buffer lost or written twice therefore shifts the letters by ten places and cannot go
// unnoticed.
std::string big_string() {
  std::string s;
  for (int i = 0; i < 3000; ++i) s += static_cast<char>('a' + i % 26);
  return s;
}

// In the three-module row the first module's highest label is 3, so the second gets base 4: its
// DLAB 2 becomes 6 and its body at label 1 becomes 5. Its highest label, 7, becomes 11, so the
// third gets base 12 and its body becomes 13. The closing sequence at label 0, the target of the
// leading JUMP 0, therefore calls 1, 5 and 13 in input order. Interface IDs continue likewise: two
// in the first module, then 3 and 4. A reference number that was never declared is written as 0,
// as in CALL 0 and ICALL 0.
const Case kLinks[] = {
    {"one module",
     module()
         .op(DLAB, 2)
         .str(STR, "hi")
         .op(CLAB, 3)
         .op(HDR)
         .op(HINT, 1)
         .op(LDL, -2)
         .op(POP)
         .op(END)
         .op(CLAB, 1)
         .op(HDR)
         .op(HINT, 0)
         .op(LDLAB, 2)
         .op(CALL, 3)
         .op(CLEAN, 1)
         .op(END),
     "INIT 7 0\nJUMP 0\nDATA 0\nDLAB 2\nSTR 2 \"hi\"\n"
     "CLAB 3\nHDR\nHINT 1\nLDL -2\nPOP\nEND\n"
     "CLAB 1\nHDR\nHINT 0\nLDLAB 2\nCALL 3\nCLEAN 1\nEND\n"
     "CLAB 0\nCALL 1\nCLEAN 0\nPOP\nHALT 0\n"},

    {"empty input", "", "CLAB 0\nHALT 0\n"},

    // Every label operand moves by the module's base; other operands, the
    // debug directives and ICALL (already a program-wide ID) stay as they are.
    {"three modules renumbered",
     cat({module()
              .name(IPROC, 1, "vek_write")
              .op(CMAP, 3, 2)
              .name(IPROC, 2, "vek_bpw")
              .op(CMAP, 0, 0)
              .op(DLAB, 2)
              .op(DATA, 5)
              .op(CLAB, 3)
              .op(HDR)
              .op(HINT, 0)
              .op(END)
              .op(CLAB, 1)
              .op(HDR)
              .op(HINT, 0)
              .op(CALL, 3)
              .op(CLEAN, 0)
              .op(END),
          module()
              .name(IPROC, 1, "system_fork")
              .op(CMAP, 0, 0)
              .op(DLAB, 2)
              .op(VEC, 3)
              .op(DLAB, 3)
              .op(CREF, 4)
              .op(DREF, 2)
              .name(GSYM, 2, "m_v")
              .op(CLAB, 4)
              .op(HDR)
              .op(HINT, 1)
              .name(LSYM, 0xFFFE, "x")
              .op(LDL, -2)
              .op(LDG, 2)
              .op(ADD)
              .op(SAVG, 2)
              .op(INCG, 2, 1)
              .op(INCL, -2, 3)
              .op(LDGV, 3)
              .op(LDLAB, 4)
              .op(POP)
              .op(END)
              .op(CLAB, 5)
              .op(MHDR)
              .op(HINT, 1)
              .name(ISYM, 1, "n")
              .op(LDI, 1)
              .op(INCI, 1, 1)
              .op(SAVI, 0)
              .op(LDIV, 0)
              .op(ICALL, 1)
              .op(ENDM)
              .op(CLAB, 1)
              .op(HDR)
              .op(HINT, 0)
              .op(LINE, 7)
              .op(NUM, 1)
              .op(BRF, 6)
              .op(NUM, 0)
              .op(BRT, 6)
              .op(NUM, 1)
              .op(NBRF, 6)
              .op(NBRT, 6)
              .op(POP)
              .op(CLAB, 6)
              .op(NUM, 0)
              .op(NUM, 3)
              .op(UNEXT, 7)
              .op(NUM, 3)
              .op(NUM, 0)
              .op(DNEXT, 7)
              .op(JUMP, 7)
              .op(CLAB, 7)
              .op(SYS, 9)
              .op(STACK, 2)
              .op(HALT, 3)
              .op(END),
          module()
              .name(IPROC, 1, "ttyctl_open")
              .op(CMAP, 1, 1)
              .op(CLAB, 1)
              .op(HDR)
              .op(HINT, 0)
              .op(GLUE)
              .op(END)}),
     "INIT 7 0\nJUMP 0\nDATA 0\n"
     "IPROC 1 9 \"vek_write\"\nCMAP 3 2\nIPROC 2 7 \"vek_bpw\"\nCMAP 0 0\n"
     "DLAB 2\nDATA 5\nCLAB 3\nHDR\nHINT 0\nEND\nCLAB 1\nHDR\nHINT 0\nCALL 3\nCLEAN 0\nEND\n"
     "DATA 0\n"
     "IPROC 3 11 \"system_fork\"\nCMAP 0 0\n"
     "DLAB 6\nVEC 3\nDLAB 7\nCREF 8\nDREF 6\n"
     "GSYM 2 3 \"m_v\"\n"
     "CLAB 8\nHDR\nHINT 1\nLSYM -2 1 \"x\"\n"
     "LDL -2\nLDG 6\nADD\nSAVG 6\nINCG 6 1\nINCL -2 3\nLDGV 7\nLDLAB 8\nPOP\nEND\n"
     "CLAB 9\nMHDR\nHINT 1\nISYM 1 1 \"n\"\n"
     "LDI 1\nINCI 1 1\nSAVI 0\nLDIV 0\nICALL 1\nENDM\n"
     "CLAB 5\nHDR\nHINT 0\nLINE 7\n"
     "NUM 1\nBRF 10\nNUM 0\nBRT 10\nNUM 1\nNBRF 10\nNBRT 10\n"
     "POP\nCLAB 10\nNUM 0\nNUM 3\nUNEXT 11\nNUM 3\nNUM 0\n"
     "DNEXT 11\nJUMP 11\nCLAB 11\nSYS 9\nSTACK 2\nHALT 3\nEND\n"
     "DATA 0\n"
     "IPROC 4 11 \"ttyctl_open\"\nCMAP 1 1\n"
     "CLAB 13\nHDR\nHINT 0\nGLUE\nEND\n"
     "CLAB 0\nCALL 1\nCLEAN 0\nPOP\nCALL 5\nCLEAN 0\nPOP\nCALL 13\nCLEAN 0\nPOP\nHALT 0\n"},

    // Each module numbers its references from 1; the same name may carry
    // another number in the next module.
    {"public procedures resolved",
     cat({module()
              .name(PUB, 2, "a_f")
              .name(PUB, 3, "a_g")
              .op(CLAB, 2)
              .op(HDR)
              .op(HINT, 0)
              .op(END)
              .op(CLAB, 3)
              .op(HDR)
              .op(HINT, 0)
              .op(END)
              .op(CLAB, 1)
              .op(HDR)
              .op(HINT, 0)
              .op(END),
          module()
              .name(PUB, 2, "b_h")
              .name(EXT, 1, "a_g")
              .name(EXT, 2, "a_f")
              .op(CLAB, 2)
              .op(HDR)
              .op(HINT, 0)
              .op(CALX, 2)
              .op(CLEAN, 0)
              .op(END)
              .op(CLAB, 1)
              .op(HDR)
              .op(HINT, 0)
              .op(CALX, 1)
              .op(CLEAN, 0)
              .op(END),
          module()
              .name(EXT, 1, "b_h")
              .name(EXT, 2, "a_g")
              .op(CLAB, 1)
              .op(HDR)
              .op(HINT, 0)
              .op(CALX, 2)
              .op(CLEAN, 0)
              .op(CALX, 1)
              .op(CLEAN, 0)
              .op(END)}),
     "INIT 7 0\nJUMP 0\nDATA 0\n"
     "CLAB 2\nHDR\nHINT 0\nEND\nCLAB 3\nHDR\nHINT 0\nEND\nCLAB 1\nHDR\nHINT 0\nEND\n"
     "DATA 0\n"
     "CLAB 6\nHDR\nHINT 0\nCALL 2\nCLEAN 0\nEND\nCLAB 5\nHDR\nHINT 0\nCALL 3\nCLEAN 0\nEND\n"
     "DATA 0\n"
     "CLAB 8\nHDR\nHINT 0\nCALL 3\nCLEAN 0\nCALL 6\nCLEAN 0\nEND\n"
     "CLAB 0\nCALL 1\nCLEAN 0\nPOP\nCALL 5\nCLEAN 0\nPOP\nCALL 8\nCLEAN 0\nPOP\nHALT 0\n"},

    {"interface procedures resolved",
     cat({module()
              .name(IPROC, 1, "vek_write")
              .op(CMAP, 3, 2)
              .name(IPROC, 2, "vek_open")
              .op(CMAP, 2, 1)
              .op(CLAB, 1)
              .op(HDR)
              .op(HINT, 0)
              .op(END),
          module().name(IPROC, 1, "system_fork").op(CMAP, 0, 0).op(CLAB, 1).op(HDR).op(HINT, 0).op(END),
          module()
              .name(IREF, 1, "system_fork")
              .name(IREF, 2, "vek_open")
              .name(IREF, 3, "vek_write")
              .op(CLAB, 1)
              .op(HDR)
              .op(HINT, 0)
              .op(ICALX, 2)
              .op(CLEAN, 3)
              .op(ICALX, 1)
              .op(CLEAN, 1)
              .op(ICALX, 3)
              .op(CLEAN, 4)
              .op(END)}),
     "INIT 7 0\nJUMP 0\nDATA 0\n"
     "IPROC 1 9 \"vek_write\"\nCMAP 3 2\nIPROC 2 8 \"vek_open\"\nCMAP 2 1\n"
     "CLAB 1\nHDR\nHINT 0\nEND\n"
     "DATA 0\nIPROC 3 11 \"system_fork\"\nCMAP 0 0\nCLAB 3\nHDR\nHINT 0\nEND\n"
     "DATA 0\nCLAB 5\nHDR\nHINT 0\nICALL 2\nCLEAN 3\nICALL 3\nCLEAN 1\nICALL 1\nCLEAN 4\nEND\n"
     "CLAB 0\nCALL 1\nCLEAN 0\nPOP\nCALL 3\nCLEAN 0\nPOP\nCALL 5\nCLEAN 0\nPOP\nHALT 0\n"},

    // The user comes before the publisher: the references stay, named, for
    // the loader to refuse, and the rest is linked as usual.
    {"published too late",
     cat({module()
              .name(EXT, 1, "b_f")
              .name(IREF, 1, "b_i")
              .op(CLAB, 1)
              .op(HDR)
              .op(HINT, 0)
              .op(CALX, 1)
              .op(CLEAN, 0)
              .op(ICALX, 1)
              .op(CLEAN, 1)
              .op(END),
          module()
              .name(PUB, 2, "b_f")
              .name(IPROC, 1, "b_i")
              .op(CMAP, 0, 0)
              .op(CLAB, 2)
              .op(HDR)
              .op(HINT, 0)
              .op(END)
              .op(CLAB, 1)
              .op(HDR)
              .op(HINT, 0)
              .op(END)}),
     "INIT 7 0\nJUMP 0\nDATA 0\nEXT 1 3 \"b_f\"\nIREF 1 3 \"b_i\"\n"
     "CLAB 1\nHDR\nHINT 0\nCALX 1\nCLEAN 0\nICALX 1\nCLEAN 1\nEND\n"
     "DATA 0\nIPROC 1 3 \"b_i\"\nCMAP 0 0\n"
     "CLAB 4\nHDR\nHINT 0\nEND\nCLAB 3\nHDR\nHINT 0\nEND\n"
     "CLAB 0\nCALL 1\nCLEAN 0\nPOP\nCALL 3\nCLEAN 0\nPOP\nHALT 0\n",
     "VKLD: b_f: unresolved external reference\r\nVKLD: b_i: unresolved interface\r\n", 1},

    // A name that is empty still leads its message.
    {"an external of no name", module().name(EXT, 1, "").op(CLAB, 1).op(HDR).op(HINT, 0).op(END),
     "INIT 7 0\nJUMP 0\nDATA 0\nEXT 1 0 \"\"\nCLAB 1\nHDR\nHINT 0\nEND\n"
     "CLAB 0\nCALL 1\nCLEAN 0\nPOP\nHALT 0\n",
     "VKLD: : unresolved external reference\r\n", 1},

    // The link maps start empty in every module: a number declared in the
    // module before does not count.
    {"numbers no directive of the module declared",
     cat({module()
              .name(PUB, 2, "a_f")
              .name(IPROC, 1, "a_i")
              .op(CMAP, 0, 0)
              .op(CLAB, 2)
              .op(HDR)
              .op(HINT, 0)
              .op(END)
              .op(CLAB, 1)
              .op(HDR)
              .op(HINT, 0)
              .op(END),
          module()
              .name(EXT, 1, "a_f")
              .name(IREF, 1, "a_i")
              .op(CLAB, 1)
              .op(HDR)
              .op(HINT, 0)
              .op(CALX, 1)
              .op(CLEAN, 0)
              .op(ICALX, 1)
              .op(CLEAN, 1)
              .op(END),
          module()
              .op(CLAB, 1)
              .op(HDR)
              .op(HINT, 0)
              .op(CALX, 1)
              .op(CLEAN, 0)
              .op(ICALX, 1)
              .op(CLEAN, 1)
              .op(CALX, 65535)
              .op(END)}),
     "INIT 7 0\nJUMP 0\nDATA 0\nIPROC 1 3 \"a_i\"\nCMAP 0 0\n"
     "CLAB 2\nHDR\nHINT 0\nEND\nCLAB 1\nHDR\nHINT 0\nEND\n"
     "DATA 0\nCLAB 4\nHDR\nHINT 0\nCALL 2\nCLEAN 0\nICALL 1\nCLEAN 1\nEND\n"
     "DATA 0\nCLAB 6\nHDR\nHINT 0\nCALL 0\nCLEAN 0\nICALL 0\nCLEAN 1\nCALL 0\nEND\n"
     "CLAB 0\nCALL 1\nCLEAN 0\nPOP\nCALL 4\nCLEAN 0\nPOP\nCALL 6\nCLEAN 0\nPOP\nHALT 0\n",
     "VKLD: 1: unresolved external label\r\nVKLD: 1: unresolved interface reference\r\n"
     "VKLD: 65535: unresolved external label\r\n",
     1},

    // The first definition stays in force; the second IPROC is still
    // written, under its own ID.
    {"duplicates",
     cat({module()
              .name(PUB, 2, "a_f")
              .name(IPROC, 1, "vek_write")
              .op(CMAP, 3, 2)
              .op(CLAB, 2)
              .op(HDR)
              .op(HINT, 0)
              .op(END)
              .op(CLAB, 1)
              .op(HDR)
              .op(HINT, 0)
              .op(END),
          module()
              .name(PUB, 2, "a_f")
              .name(IPROC, 1, "vek_write")
              .op(CMAP, 3, 2)
              .op(CLAB, 2)
              .op(HDR)
              .op(HINT, 0)
              .op(END)
              .op(CLAB, 1)
              .op(HDR)
              .op(HINT, 0)
              .op(END),
          module()
              .name(EXT, 1, "a_f")
              .name(IREF, 1, "vek_write")
              .op(CLAB, 1)
              .op(HDR)
              .op(HINT, 0)
              .op(CALX, 1)
              .op(CLEAN, 0)
              .op(ICALX, 1)
              .op(CLEAN, 3)
              .op(END)}),
     "INIT 7 0\nJUMP 0\nDATA 0\nIPROC 1 9 \"vek_write\"\nCMAP 3 2\n"
     "CLAB 2\nHDR\nHINT 0\nEND\nCLAB 1\nHDR\nHINT 0\nEND\n"
     "DATA 0\nIPROC 2 9 \"vek_write\"\nCMAP 3 2\n"
     "CLAB 5\nHDR\nHINT 0\nEND\nCLAB 4\nHDR\nHINT 0\nEND\n"
     "DATA 0\nCLAB 7\nHDR\nHINT 0\nCALL 2\nCLEAN 0\nICALL 1\nCLEAN 3\nEND\n"
     "CLAB 0\nCALL 1\nCLEAN 0\nPOP\nCALL 4\nCLEAN 0\nPOP\nCALL 7\nCLEAN 0\nPOP\nHALT 0\n",
     "VKLD: a_f: duplicate symbol\r\nVKLD: vek_write: duplicate interface symbol\r\n", 1},

    {"libraries collected in order, repeats kept, the core once and first",
     cat({module().str(LIB, "vek").str(LIB, "system").op(CLAB, 1).op(HDR).op(HINT, 0).op(END),
          module()
              .str(LIB, "ttyctl")
              .str(LIB, "system")
              .str(LIB, "vek")
              .op(CLAB, 1)
              .op(HDR)
              .op(HINT, 0)
              .op(END)}),
     "INIT 7 0\nJUMP 0\nDATA 0\nCLAB 1\nHDR\nHINT 0\nEND\nDATA 0\nCLAB 3\nHDR\nHINT 0\nEND\n"
     "CLAB 0\nCALL 1\nCLEAN 0\nPOP\nCALL 3\nCLEAN 0\nPOP\nHALT 0\n",
     "", 0, "vek\r\nsystem\r\nttyctl\r\nsystem\r\n"},

    // A first module whose initialisation label is 0 has no body to call;
    // its INIT label still counts, so the next module starts above it.
    {"module without a body",
     cat({module(0).op(DLAB, 2).op(DATA, 9), module().op(CLAB, 1).op(HDR).op(HINT, 0).op(END)}),
     "INIT 7 0\nJUMP 0\nDATA 0\nDLAB 2\nDATA 9\nDATA 0\nCLAB 4\nHDR\nHINT 0\nEND\n"
     "CLAB 0\nCALL 4\nCLEAN 0\nPOP\nHALT 0\n"},

    // Input and output pass through their 1024-byte buffers several times.
    {"more than a buffer",
     module()
         .op(DLAB, 2)
         .str(STR, big_string())
         .str(STR, big_string())
         .op(CLAB, 1)
         .op(HDR)
         .op(HINT, 0)
         .op(LDLAB, 2)
         .op(POP)
         .op(END),
     list(Builder()
              .op(INIT, 7, 0)
              .op(JUMP, 0)
              .op(DATA, 0)
              .op(DLAB, 2)
              .str(STR, big_string())
              .str(STR, big_string())
              .op(CLAB, 1)
              .op(HDR)
              .op(HINT, 0)
              .op(LDLAB, 2)
              .op(POP)
              .op(END)
              .op(CLAB, 0)
              .op(CALL, 1)
              .op(CLEAN, 0)
              .op(POP)
              .op(HALT, 0)
              .bytes())},
};

// Each row becomes a test of its own that can be picked with a filter, for example
// Vkld/Links.ProgramLibdirMessagesAndStatus/one_module.
INSTANTIATE_TEST_SUITE_P(Vkld, Links, testing::ValuesIn(kLinks), row_name<Case>);

// The table tests see the program only through list(). This one compares the encoded bytes, so a
// difference that the listing would not show is caught too.
TEST(Vkld, OneModuleBytes) {
  Linked l = link(module().op(CLAB, 1).op(HDR).op(HINT, 0).op(END));
  std::string expected = Builder()
                             .op(INIT, 7, 0)
                             .op(JUMP, 0)
                             .op(DATA, 0)
                             .op(CLAB, 1)
                             .op(HDR)
                             .op(HINT, 0)
                             .op(END)
                             .op(CLAB, 0)
                             .op(CALL, 1)
                             .op(CLEAN, 0)
                             .op(POP)
                             .op(HALT, 0);
  EXPECT_EQ(t::escaped(l.run.out), t::escaped(expected));
  EXPECT_EQ(l.run.status, 0);
}

// n distinct names of the given length, numbered from `first`. A node takes
// 3 words and the name with its NUL in whole words.
std::string names(Op op, int n, int length, uint16_t first = 2) {
  // The letter n and length - 1 zero-padded digits give exactly length characters, so length must
  // be at least 2 and small enough for the digits buffer. Because of the padding the names come in
  // ascending order: each one goes to the right of the one before, and the linker's tree grows
  // into a single chain, its deepest shape.
  Builder b;
  for (int i = 0; i < n; ++i) {
    char digits[16];
    std::snprintf(digits, sizeof digits, "%0*d", length - 1, i);
    b.name(op, static_cast<uint16_t>(first + i), std::string("n") + digits);
  }
  return b;
}

// n references numbered from 1, all to the one name.
std::string refs(Op op, int n, std::string_view name) {
  // Repeating one name still uses up the link map, since the map stores a pair for each directive
  // and never merges equal targets. The symbol pool does not grow with the number of references.
  Builder b;
  for (int i = 1; i <= n; ++i) b.name(op, static_cast<uint16_t>(i), name);
  return b;
}

// The smallest initialisation procedure. Its label 1 is the one that module() names in INIT by
// default, so the start-up sequence has something to call.
std::string body() { return Builder().op(CLAB, 1).op(HDR).op(HINT, 0).op(END); }

// Preambles only, without the data word or a body, to reach the module count with little input.
// The linker does not check that label 1 is ever defined, so 256 of these still link without a
// message.
std::string modules(int n) {
  std::string s;
  for (int i = 0; i < n; ++i) s += Builder().op(INIT, 7, 1).op(CALL, 1).op(HALT, 0);
  return s;
}

std::string library(size_t length) { return Builder().str(LIB, std::string(length, 'l')); }

// One name is used in all four naming directives, so each is tried at the same length. Being both
// PUB and IPROC is no duplicate, because procedures and interface procedures are kept in separate
// trees. The publishing module has to come first for the second module's references to resolve.
std::string long_names(size_t length) {
  std::string n(length, 'x');
  return cat({module().name(PUB, 2, n).name(IPROC, 1, n), body(), module().name(EXT, 1, n).name(IREF, 1, n),
              body()});
}

// Ends with the preamble of a second module, so that references appended by the caller belong to
// that module and find a_f and a_i already published. Without the trailing module() they would
// land in the publisher itself.
std::string publisher() {
  return cat({module().name(PUB, 2, "a_f").name(IPROC, 1, "a_i"), body(), module()});
}

// An input that must link without any message. The program it yields is not compared, only that
// the run succeeds.
struct Fits {
  const char* what;
  std::string input;
};

class AtLimit : public testing::TestWithParam<Fits> {};

TEST_P(AtLimit, Links) {
  Linked l = link(GetParam().input);
  EXPECT_EQ(l.run.err, "");
  EXPECT_EQ(l.run.status, 0);
  // Only the presence of LIBDIR is checked: it shows that the run got to its end, past the point
  // where a limit would have stopped it.
  EXPECT_TRUE(l.libdir);
}

// Each row is one step short of the matching row of kStops below.
const Fits kFits[] = {
    // 767 nodes of 8 words and one of 7: 6143 of 6144 words.
    {"symbol pool one word short of full", cat({module(), names(PUB, 767, 9), names(PUB, 1, 7)})},
    // 255 nodes of 8 words and one of 7: 2047 of 2048.
    {"interface pool one word short of full", cat({module(), names(IPROC, 255, 8), names(IPROC, 1, 6)})},
    {"1023 external references", cat({publisher(), refs(EXT, 1023, "a_f")})},
    {"511 interface references", cat({publisher(), refs(IREF, 511, "a_i")})},
    {"256 modules", modules(256)},
    // 5 bytes for "vek", then 1 + 250 + 1: "vek" itself takes no room.
    {"libraries up to the limit", cat({module(), library(250), Builder().str(LIB, "vek")})},
    {"names of 255 bytes", long_names(255)},
};

INSTANTIATE_TEST_SUITE_P(Vkld, AtLimit, testing::ValuesIn(kFits), row_name<Fits>);

// An input that must end the run. Because 0 stands for the length of the input, a row cannot
// express a failure at position 0 itself; the unreadable input in StreamFailuresAreFatal is
// checked separately for that reason.
struct Stop {
  const char* what;
  std::string input;
  const char* message;
  size_t position = 0;  // 0: the whole input has been read
};

class Fatal : public testing::TestWithParam<Stop> {};

// A fatal error ends the run at once: the older LIBDIR stays, and of the
// output only the buffers that had filled up were written.
TEST_P(Fatal, StopsWithPositionAndKeepsLibdir) {
  const Stop& c = GetParam();
  Linked l = link(c.input, "old\r\n");
  // The position counts the bytes consumed when the error was noticed, so it lies just behind the
  // offending item and not at its start.
  EXPECT_EQ(l.run.err, fatal(c.position ? c.position : c.input.size(), c.message));
  EXPECT_EQ(l.run.status, 1);
  EXPECT_EQ(l.libdir, "old\r\n");
  // Output leaves in whole buffers of 1024 bytes and a partly filled one is dropped, so a stop
  // after little output must leave nothing at all.
  EXPECT_EQ(l.run.out.size() % 1024, 0u);
}

// Drops the last n bytes, which must not be more than s holds. Cutting 1 byte from a final NUM 5
// leaves its opcode and half of the operand word.
std::string cut(std::string s, size_t n) { return s.substr(0, s.size() - n); }

// A version error is reported at 5, behind the opcode byte and two operand words of INIT. An
// illegal opcode is reported right behind its own byte, even if more input follows. Version 8 is
// made by patching the byte after the second INIT opcode, the low half of its first operand. The
// pool rows add up to exactly the pool size, 768 * 8 = 6144 and 256 * 8 = 2048, which is already
// refused: the last word is never used. For libraries, 5 + 1 + 250 + 1 = 257 bytes fit, and one
// letter more does not.
const Stop kStops[] = {
    {"opcode number 89", cat({module(), Builder().byte(0x59)}), "illegal opcode"},
    {"opcode 0xFF", cat({module(), body(), Builder().byte(0xFF).word(1)}), "illegal opcode",
     module().bytes().size() + body().size() + 1},
    {"version 6", cat({Builder().op(INIT, 6, 1).op(CALL, 1).op(HALT, 0), body()}),
     "unsupported Vcode version", 5},
    {"version 8 in the second module",
     cat({module(), body(), module(), body()})
         .replace(module().bytes().size() + body().size() + 1, 1, "\x08"),
     "unsupported Vcode version", module().bytes().size() + body().size() + 5},
    {"257 modules", modules(257), "too many modules"},
    {"symbol pool full", cat({module(), names(PUB, 768, 9)}), "symbol table overflow"},
    {"interface pool full", cat({module(), names(IPROC, 256, 8)}), "interface symbol table overflow"},
    {"1024 external references", cat({publisher(), refs(EXT, 1024, "a_f")}), "link map overflow"},
    {"512 interface references", cat({publisher(), refs(IREF, 512, "a_i")}),
     "interface reference map overflow"},
    {"library of 251 bytes", cat({module(), library(251)}), "too many libraries"},
    {"one library more at the limit", cat({module(), library(250), library(0)}), "too many libraries"},
    {"PUB name of 256 bytes", cat({module(), Builder().name(PUB, 2, std::string(256, 'p'))}),
     "name too long"},
    {"EXT name of 256 bytes", cat({module(), Builder().name(EXT, 1, std::string(256, 'e'))}),
     "name too long"},
    {"IPROC name of 256 bytes", cat({module(), Builder().name(IPROC, 1, std::string(256, 'i'))}),
     "name too long"},
    {"IREF name of 256 bytes", cat({module(), Builder().name(IREF, 1, std::string(256, 'r'))}),
     "name too long"},
    {"operand word cut", cut(cat({module(), Builder().op(NUM, 5)}), 1), "unexpected end of input"},
    {"name cut", cut(cat({module(), Builder().name(PUB, 2, "abcde")}), 3), "unexpected end of input"},
    {"preamble cut", cut(Builder().op(INIT, 7, 1).op(CALL, 1).op(HALT, 0), 2), "unexpected end of input"},
};

INSTANTIATE_TEST_SUITE_P(Vkld, Fatal, testing::ValuesIn(kStops), row_name<Stop>);

// 767 names of 8 words fill the symbol pool but for 8 words: a name and its
// extension by one byte side by side, entered and looked up in scrambled
// orders, every one found with its own label.
TEST(Vkld, EveryNameOfAFullPoolResolves) {
  // Names of 8 and 9 characters both take 3 + 5 = 8 words, so 767 of them use 6136 of the 6144. A
  // 768th would bring the count up to the pool size and be refused.
  const int n = 767;
  std::vector<std::string> name(n);
  for (int i = 0; i < n; ++i) {
    char d[16];
    // Neighbours i and i + 1, for even i, share the number i / 2: 0 gives "s0000000" and 1 gives
    // "s0000000!". A comparison that stopped at the end of the shorter name would take the two for
    // duplicates. As n is odd, the last name has no partner.
    std::snprintf(d, sizeof d, "s%07d", i / 2);
    name[i] = d;
    if (i % 2) name[i] += '!';
  }
  Builder publisher = module();
  for (int k = 0; k < n; ++k) {
    // 389 has no factor in common with 767 = 13 * 59, so k * 389 % n visits each index exactly
    // once, in the order 0, 389, 11 and so on. The same holds for 211 below. If n changes, both
    // multipliers must stay coprime to it, or names would repeat and be reported as duplicates.
    int i = k * 389 % n;
    // The label follows the name's index and not the order of entry, so a lookup that ends at the
    // wrong node yields a visibly wrong number. The labels run from 2 to 768, leaving 1 for the
    // body.
    publisher.name(PUB, static_cast<uint16_t>(2 + i), name[i]);
  }
  publisher.raw(body());
  Builder user = module();
  // Reference k + 1 stands for name k * 211 % n, so neither the reference number nor the order of
  // entry gives the label away.
  for (int k = 0; k < n; ++k) user.name(EXT, static_cast<uint16_t>(k + 1), name[k * 211 % n]);
  user.op(CLAB, 1).op(HDR).op(HINT, 0);
  for (int k = 0; k < n; ++k) user.op(CALX, static_cast<uint16_t>(k + 1));
  user.op(END);

  // The first module's labels end at 768, so the second one's begin at 769.
  Builder expected;
  // PUB and EXT directives that were resolved leave no trace in the program, so only the preamble,
  // the body and the second module's data word come before its code.
  expected.op(INIT, 7, 0).op(JUMP, 0).op(DATA, 0).raw(body()).op(DATA, 0);
  expected.op(CLAB, 770).op(HDR).op(HINT, 0);
  // The published labels belong to the first module, whose base is 0, and must not be moved by the
  // calling module's base: reference 1 becomes CALL 2, and reference 2 becomes CALL 213 from index
  // 211.
  for (int k = 0; k < n; ++k) expected.op(CALL, static_cast<uint16_t>(2 + k * 211 % n));
  expected.op(END).op(CLAB, 0).op(CALL, 1).op(CLEAN, 0).op(POP).op(CALL, 770).op(CLEAN, 0).op(POP).op(HALT,
                                                                                                      0);

  Linked l = link(cat({publisher, user}));
  EXPECT_EQ(l.run.err, "");
  EXPECT_EQ(l.run.status, 0);
  EXPECT_EQ(list(l.run.out), list(expected.bytes()));
}

TEST(Vkld, FatalAfterFullBuffersKeepsWhatWasWritten) {
  std::string s = big_string();
  Linked l = link(cat({module(), Builder().op(DLAB, 2).str(STR, s).byte(0x7F)}));
  std::string before = Builder().op(INIT, 7, 0).op(JUMP, 0).op(DATA, 0).op(DLAB, 2).str(STR, s);
  // These guard the constant 2048 below: the output before the bad opcode must fill two buffers
  // and only part of a third. If big_string() changes length, the test stops here instead of
  // failing with a puzzling byte difference.
  ASSERT_GT(before.size(), 2048u);
  ASSERT_LT(before.size(), 3072u);
  // The two full buffers had been written before the error was met and cannot be taken back. The
  // rest, still in memory, must not follow them.
  EXPECT_EQ(l.run.out, before.substr(0, 2048));
  EXPECT_EQ(l.run.status, 1);
}

TEST(Vkld, LibdirIsReplacedWholeOrNotAtAll) {
  std::string input = cat({module().str(LIB, "system"), body()});
  std::string program = Builder()
                            .op(INIT, 7, 0)
                            .op(JUMP, 0)
                            .op(DATA, 0)
                            .raw(body())
                            .op(CLAB, 0)
                            .op(CALL, 1)
                            .op(CLEAN, 0)
                            .op(POP)
                            .op(HALT, 0);

  // The older file is longer than the 13 bytes of the new one, so overwriting it in place without
  // shortening it would leave a tail that this comparison shows.
  Linked replaced = link(input, "old\r\nlonger than the new one\r\n");
  EXPECT_EQ(replaced.libdir, "vek\r\nsystem\r\n");
  EXPECT_EQ(replaced.run.status, 0);

  // A directory in its place cannot be replaced: the program is out in
  // full, then the run fails, leaving no temporary file behind.
  t::TempDir dir;
  // Set up by hand because link() can only place a regular file under that name.
  std::filesystem::create_directory(dir.file("LIBDIR"));
  t::RunOptions o;
  o.cwd = dir.path();
  t::RunResult r = t::run({t::tool("vkld")}, input, o);
  EXPECT_EQ(r.err, fatal(input.size(), "cannot create LIBDIR file"));
  EXPECT_EQ(r.status, 1);
  // The complete program despite the failure fixes the order of the final steps: the output is
  // written out first, and LIBDIR is put in place after it.
  EXPECT_EQ(t::escaped(r.out), t::escaped(program));
  // The listing of the directory must hold nothing but the LIBDIR that the test made itself. A
  // temporary file left over from the failed replacement would appear as a second entry.
  std::vector<std::string> left;
  for (const auto& e : std::filesystem::directory_iterator(dir.path())) left.push_back(e.path().filename());
  EXPECT_EQ(left, std::vector<std::string>{"LIBDIR"});
}

TEST(Vkld, StreamFailuresAreFatal) {
  std::string input = cat({module(), body()});
  t::TempDir dir;
  t::RunOptions o;
  o.cwd = dir.path();
  // The shell gets the tool's path as $0 and uses exec, so the status seen is the linker's own.
  // Writing to /dev/full always fails for lack of space. The program is smaller than one buffer,
  // so the first write happens only after all input has been read, which is why the position is
  // the input's length.
  t::RunResult full = t::run({"/bin/sh", "-c", "exec \"$0\" >/dev/full", t::tool("vkld")}, input, o);
  EXPECT_EQ(full.err, fatal(input.size(), "cannot write output"));
  EXPECT_EQ(full.status, 1);
  // A LIBDIR must not appear beside a program that was not written completely.
  EXPECT_FALSE(t::exists(dir.file("LIBDIR")));

  // A reader that has gone is a failed write too, not a silent end.
  t::RunOptions closed = o;
  closed.output = vek::test::Output::ReaderGone;
  t::RunResult gone = t::run({t::tool("vkld")}, input, closed);
  EXPECT_EQ(gone.err, fatal(input.size(), "cannot write output"));
  EXPECT_EQ(gone.status, 1);
  // Status and message alone do not say how the process ended; this makes sure that it exited by
  // itself and was not killed by the broken pipe.
  EXPECT_FALSE(gone.signaled);
  EXPECT_FALSE(t::exists(dir.file("LIBDIR")));

  // Standard input is the root directory, which can be opened but not read, so the very first read
  // fails with position 0. An empty input, in contrast, is a valid program of no modules, so a
  // failed read must not be taken for the end of the input.
  t::RunResult unreadable = t::run({"/bin/sh", "-c", "exec \"$0\" </", t::tool("vkld")}, {}, o);
  EXPECT_EQ(unreadable.err, fatal(0, "cannot read input"));
  EXPECT_EQ(unreadable.status, 1);
  EXPECT_FALSE(t::exists(dir.file("LIBDIR")));
}

}  // namespace
