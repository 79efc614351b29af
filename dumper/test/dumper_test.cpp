// vkdump on crafted Vcode files: listings, summaries, header lines and
// messages, byte for byte, and input and output that fail.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <stdlib.h>
#include <termios.h>
#include <unistd.h>

#include <cstdio>
#include <string>
#include <vector>

#include "tests/harness/harness.h"
#include "vcode/vcode.h"

namespace {

using namespace vek::vcode;
using vek::test::RunResult;
using vek::test::TempDir;

// Fifteen bytes with the LF: they add 15 to a summary's image and text and to error positions, but
// do not move listing addresses.
const std::string kHeader = "#!/usr/bin/vkx\n";

std::string lines(std::initializer_list<const char*> ls) {
  std::string s;
  for (const char* l : ls) s.append(l).append("\r\n");
  return s;
}

std::string error(const std::string& text) { return "VKDUMP: " + text + "\r\n"; }

RunResult dump(std::vector<std::string> args, std::string_view input = {}) {
  args.insert(args.begin(), vek::test::tool("vkdump"));
  auto r = vek::test::run(args, input);
  EXPECT_FALSE(r.timed_out);
  EXPECT_FALSE(r.signaled);
  return r;
}

struct Case {
  const char* what;
  std::vector<std::string> args;
  std::string input;  // standard input
  std::string out, err;
  int status;
};

// EXPECT lets one run report output, messages and status together and the rest of a table still
// run; what names the case that failed.
void check(const Case& c) {
  auto r = dump(c.args, c.input);
  EXPECT_EQ(r.out, c.out) << c.what << "\n" << vek::test::escaped(r.out);
  EXPECT_EQ(r.err, c.err) << c.what;
  EXPECT_EQ(r.status, c.status) << c.what;
}

// An opcode byte and two words, so the next instruction is at address 5. The first word is the
// version; 6 is refused in DumpStart.
Builder module_start() {
  Builder b;
  b.op(INIT, 7, 1);
  return b;
}
std::string init() { return module_start(); }

// Every operand kind, signed and unsigned words, a string with every kind of
// escape, and GLUE, which a listing shows like any instruction.
std::string every_kind() {
  // An instruction is one opcode byte, two per word and the unpadded string bytes: STR at 38 takes
  // 1 + 2 + 9, which puts CLAB at 50. A change here moves every later address in both listings.
  return Builder()
      .op(INIT, 7, 1)
      .str(LIB, "vek")
      .name(PUB, 4, "m_f")
      .name(IPROC, 1, "vek_write")
      .op(CMAP, 3, 2)
      .str(STR, "a\nb\\\"\x7f\x80~ ")
      .op(CLAB, 4)
      .op(HDR)
      .op(LDL, 0xFFFE)
      .op(NUM, 32767)
      .op(NUM, 0x8000)
      .op(INCG, 2, 0xFFFF)
      .op(GLUE)
      .op(END);
}

// Words from 0x8000 up print as negative, 0xFFFE as -2. In strings LF, 0x7F and 0x80 become a
// backslash and two hex digits, a backslash is doubled and a quote stays as it is.
TEST(DumpListing, EveryOperandKindInDecimalAndHex) {
  const std::string file = kHeader + every_kind();
  check({"decimal, addressed from INIT behind the header line",
         {"-u"},
         file,
         lines({
             "    0  INIT        7       1",
             "    5  LIB         3  \"vek\"",
             "   11  PUB         4       3  \"m_f\"",
             "   19  IPROC       1       9  \"vek_write\"",
             "   33  CMAP        3       2",
             "   38  STR         9  \"a\\0Ab\\\\\"\\7F\\80~ \"",
             "   50  CLAB        4",
             "   53  HDR  ",
             "   54  LDL        -2",
             "   57  NUM     32767",
             "   60  NUM    -32768",
             "   63  INCG        2      -1",
             "   68  GLUE ",
             "   69  END  ",
         }),
         "",
         0});
  check({"hexadecimal",
         {"-ux"},
         file,
         lines({
             "0000  INIT   0007  0001",
             "0005  LIB    0003  \"vek\"",
             "000B  PUB    0004  0003  \"m_f\"",
             "0013  IPROC  0001  0009  \"vek_write\"",
             "0021  CMAP   0003  0002",
             "0026  STR    0009  \"a\\0Ab\\\\\"\\7F\\80~ \"",
             "0032  CLAB   0004",
             "0035  HDR  ",
             "0036  LDL    FFFE",
             "0039  NUM    7FFF",
             "003C  NUM    8000",
             "003F  INCG   0002  FFFF",
             "0044  GLUE ",
             "0045  END  ",
         }),
         "",
         0});
}

// LDG at 5 still takes its word, which puts HDR at 8, and HDR takes none. Going by bit 7 would
// leave the bytes of 9 to be read as instructions.
TEST(DumpListing, OperandsFollowTheTableNotTheOperandBit) {
  // 0x2B is LDG without bit 7 and 0x89 is HDR with it: listed by the table.
  std::string file = module_start().byte(0x2B).word(9).byte(0x89).op(END);
  check({"table",
         {"-u"},
         file,
         lines({"    0  INIT        7       1", "    5  LDG         9", "    8  HDR  ", "    9  END  "}),
         "",
         0});
}

// Words are stored low byte first, so a lone 05 reads as 0xFF05, or -251. A cut instruction is
// listed and the status stays 0, unless the count it yields is no string size.
TEST(DumpListing, MissingBytesReadAsFF) {
  const Case cases[] = {
      {"operand word",
       {"-u"},
       module_start().byte(code(NUM)),
       lines({"    0  INIT        7       1", "    5  NUM        -1"}),
       "",
       0},
      {"operand word in hex",
       {"-ux"},
       module_start().byte(code(NUM)),
       lines({"0000  INIT   0007  0001", "0005  NUM    FFFF"}),
       "",
       0},
      {"half a word",
       {"-u"},
       module_start().byte(code(NUM)).byte(5),
       lines({"    0  INIT        7       1", "    5  NUM      -251"}),
       "",
       0},
      {"string bytes",
       {"-u"},
       module_start().byte(code(STR)).word(3).raw("a"),
       lines({"    0  INIT        7       1", "    5  STR         3  \"a\\FF\\FF\""}),
       "",
       0},
      // The missing count reads as 65535, which is no string size.
      {"string count",
       {"-u"},
       module_start().byte(code(STR)),
       lines({"    0  INIT        7       1"}) + "    5  STR        -1",
       error("6: suspicious string size"),
       1},
  };
  for (const Case& c : cases) check(c);
}

// Positions count the bytes read, the offending one included, and stay decimal under -x. The
// opcode is printed as the whole byte: 0xD9 is 217, though its number is 89.
TEST(DumpListing, Errors) {
  // More output than one buffer holds comes out whole before the message.
  Builder many = module_start();
  std::string listed = lines({"    0  INIT        7       1"});
  // Each NUM takes 3 bytes. The last one is at 302 and ends at 305, so the bad byte after it is
  // the 306th.
  for (int i = 0; i < 100; ++i) {
    many.op(NUM, static_cast<uint16_t>(i));
    char line[40];
    std::snprintf(line, sizeof line, "%5d  NUM    %6d\r\n", 5 + 3 * i, i);
    listed += line;
  }
  // The count of STR is read after 5 + 1 + 2 = 8 bytes; EXT has one more word before it, hence 10.
  // 255 is the largest size listed.
  const Case cases[] = {
      {"instruction number 89 after a long listing",
       {"-u"},
       Builder(many).byte(0x59),
       listed,
       error("306: invalid instruction (opcode=89)"),
       1},
      {"opcode byte 0xD9",
       {"-u"},
       module_start().byte(0xD9),
       lines({"    0  INIT        7       1"}),
       error("6: invalid instruction (opcode=217)"),
       1},
      // The line stops where the count was read; the position lies after it.
      {"string of 256 bytes",
       {"-u"},
       module_start().str(STR, std::string(256, 'x')),
       lines({"    0  INIT        7       1"}) + "    5  STR       256",
       error("8: suspicious string size"),
       1},
      {"name of 300 bytes",
       {"-ux"},
       module_start().name(EXT, 1, std::string(300, 'x')),
       lines({"0000  INIT   0007  0001"}) + "0005  EXT    0001  012C",
       error("10: suspicious string size"),
       1},
      {"255 bytes are a string",
       {"-u"},
       module_start().str(LIB, std::string(255, 'x')),
       lines({"    0  INIT        7       1"}) + "    5  LIB       255  \"" + std::string(255, 'x') +
           "\"\r\n",
       "",
       0},
  };
  for (const Case& c : cases) check(c);
}

// Counts every rule: data directives, frames grown and shrunk by STACK and
// reset by HDR and MHDR, text and non-text opcodes (HINT and IREF are text).
std::string measured() {
  // STACK counts words of two bytes: 3 gives 6, 0xFFFD is -3 and goes back to 0, MHDR starts again
  // and 2 + 3 give the 10 reported. DATA, CREF and DREF add 2 data bytes each, VEC and STR the
  // other 18.
  return Builder()
      .op(INIT, 7, 1)
      .str(LIB, "vek")
      .name(PUB, 1, "m")
      .name(EXT, 2, "x_y")
      .name(IPROC, 1, "vek_write")
      .op(CMAP, 3, 2)
      .name(IREF, 3, "a_b")
      .op(DATA, 0)
      .op(DLAB, 2)
      .op(VEC, 0)
      .op(VEC, 3)
      .str(STR, "abc")
      .str(STR, "abcd")
      .op(CREF, 4)
      .op(DREF, 2)
      .op(CLAB, 4)
      .op(HDR)
      .op(HINT, 1)
      .op(STACK, 3)
      .op(LINE, 7)
      .op(STACK, 0xFFFD)
      .op(END)
      .op(CLAB, 1)
      .op(MHDR)
      .op(HINT, 0)
      .op(STACK, 2)
      .op(STACK, 3)
      .name(GSYM, 2, "g")
      .name(LSYM, 1, "l")
      .name(ISYM, 0, "i")
      .op(ENDM);
}

// 132 bytes, 30 of them text; 24 bytes of data; frames of 6 and 10 bytes.
// The image counts the three bytes of INIT twice, and the header line.
TEST(DumpSummary, FiveLinesAndOneLine) {
  const std::string bare = measured(), headed = kHeader + measured();
  // Text is the image less 102 bytes of non-text instructions. INIT is subtracted once but read in
  // part twice, so 33 is 3 more than the 30.
  const std::string bare_sizes = lines({"load image size:    135", "text length:         33",
                                        "data length:         24", "min stack size:      10 + 256"});
  const std::string headed_sizes = lines({"load image size:    150", "text length:         48",
                                          "data length:         24", "min stack size:      10 + 256"});
  // Without arguments the mode is the summary. Under -x only the one-line form prints its sizes in
  // hex, 150 as 0096 and 48 as 0030.
  const Case cases[] = {
      {"default", {}, bare, lines({"Vcode version:        7"}) + bare_sizes, "", 0},
      {"header line",
       {"-i"},
       headed,
       lines({"Vcode version:        7 (#!/usr/bin/vkx)"}) + headed_sizes,
       "",
       0},
      {"hex moves only the version", {"-x"}, bare, lines({"Vcode version:       7"}) + bare_sizes, "", 0},
      {"hex with header line",
       {"-ix"},
       headed,
       lines({"Vcode version:       7 (#!/usr/bin/vkx)"}) + headed_sizes,
       "",
       0},
      {"one line", {"-1"}, bare, lines({"v=7 i=00135 t=00033 d=00024 s=00010 (stdin)"}), "", 0},
      {"one line in hex", {"-x1"}, headed, lines({"v=7 i=0096 t=0030 d=0018 s=000A (stdin)"}), "", 0},
      {"the last mode letter counts",
       {"-u", "-i"},
       bare,
       lines({"Vcode version:        7"}) + bare_sizes,
       "",
       0},
  };
  for (const Case& c : cases) check(c);
}

TEST(DumpSummary, LargeSizesStayUnsigned) {
  // 20000 words of VEC are 40000 bytes and 17000 of STACK are 34000, both above 32767, where a
  // signed word turns negative. The file may end without END.
  std::string file = module_start().op(VEC, 20000).op(HDR).op(STACK, 17000);
  check({"decimal", {"-1"}, file, lines({"v=7 i=00015 t=00007 d=40000 s=34000 (stdin)"}), "", 0});
  check({"hex", {"-1x"}, file, lines({"v=7 i=000F t=0007 d=9C40 s=84D0 (stdin)"}), "", 0});
}

// The frame runs 2, 0, -2, -4 in the first case and -6, -4 in the second, so the largest is 2 and
// 0. The long string adds 303 bytes to the image and 302 to the data; the text there is only the 3
// INIT bytes read twice.
TEST(DumpSummary, FramesReleasedOnSeveralPathsAndLongStrings) {
  const Case cases[] = {
      // As the compiler writes a procedure with a local and an early
      // return: the frame is released before each jump to the end and once
      // more at the end, so in file order it falls below 0.
      {"early return",
       {"-1"},
       Builder()
           .op(INIT, 7, 1)
           .op(CLAB, 3)
           .op(HDR)
           .op(HINT, 1)
           .op(STACK, 1)
           .op(LDL, 1)
           .op(BRF, 4)
           .op(STACK, 0xFFFF)
           .op(JUMP, 2)
           .op(CLAB, 4)
           .op(STACK, 0xFFFF)
           .op(JUMP, 2)
           .op(STACK, 0xFFFF)
           .op(CLAB, 2)
           .op(END),
       lines({"v=7 i=00046 t=00032 d=00000 s=00002 (stdin)"}),
       "",
       0},
      {"released before reserved",
       {"-1"},
       Builder().op(INIT, 7, 1).op(HDR).op(STACK, 0xFFFD).op(STACK, 1).op(END),
       lines({"v=7 i=00016 t=00011 d=00000 s=00000 (stdin)"}),
       "",
       0},
      // Only the listing refuses a string of more than 255 bytes.
      {"long string",
       {"-1"},
       Builder().op(INIT, 7, 1).str(STR, std::string(300, 's')),
       lines({"v=7 i=00311 t=00003 d=00302 s=00000 (stdin)"}),
       "",
       0},
  };
  for (const Case& c : cases) check(c);
}

// A summary refuses the GLUE that a listing shows, and prints no sizes then. Its positions include
// the 3 INIT bytes read again, 5 + 3 + 1 = 9, and the opcode is in hex even without -x.
TEST(DumpSummary, Errors) {
  const Case cases[] = {
      {"GLUE", {}, module_start().op(GLUE), "", error("9: invalid instruction (opcode=0x00)"), 1},
      {"GLUE with the operand bit",
       {},
       module_start().byte(0x80),
       "",
       error("9: invalid instruction (opcode=0x80)"),
       1},
      {"number 89",
       {"-1"},
       module_start().op(NUM, 1).byte(0xD9),
       "",
       error("12: invalid instruction (opcode=0xD9)"),
       1},
      {"positions count the header line",
       {},
       kHeader + module_start().op(GLUE).bytes(),
       "",
       error("24: invalid instruction (opcode=0x00)"),
       1},
  };
  for (const Case& c : cases) check(c);
}

// Data goes by the count, 3, which makes 4 bytes, although one character is there. STR itself
// counts as the 4 bytes present, so text is 12 - 5 - 4 = 3.
TEST(DumpSummary, CutInstructionCountsTheBytesTheFileHolds) {
  // Nine bytes in the file, three of them read twice; the cut STR is data.
  check({"cut",
         {"-1"},
         module_start().byte(code(STR)).word(3).raw("a"),
         lines({"v=7 i=00012 t=00003 d=00004 s=00000 (stdin)"}),
         "",
         0});
}

// An empty file is reported on standard output with status 0, but a header line with nothing
// behind it is an error. Missing version bytes read as FF, so 07 alone is 0xFF07, or -249.
TEST(DumpStart, EmptyHeaderMagicAndVersion) {
  // A header line may hold 255 bytes before its LF; with 256 the magic match fails. There is no
  // slash in this one, so -m1 prints it whole.
  const std::string long_line = "#!" + std::string(253, 'p');  // 255 bytes
  const Case cases[] = {
      {"empty", {"-u"}, "", lines({"(stdin): empty"}), "", 0},
      {"not Vcode", {}, "\x01\x02", "", error("1: not a Vcode program (magic match failed)"), 1},
      {"header line only", {}, kHeader, "", error("15: not a Vcode program (magic match failed)"), 1},
      {"header line and another byte",
       {"-m"},
       kHeader + "A",
       "",
       error("16: not a Vcode program (magic match failed)"),
       1},
      {"header line without LF",
       {},
       "#!/bin/vkx",
       "",
       error("10: not a Vcode program (magic match failed)"),
       1},
      {"version 6", {"-u"}, Builder().op(INIT, 6, 1), "", error("3: unsupported Vcode version: 6"), 1},
      {"version missing", {}, "\xCD", "", error("1: unsupported Vcode version: -1"), 1},
      {"half a version", {}, "\xCD\x07", "", error("2: unsupported Vcode version: -249"), 1},
      {"LF at byte 255", {"-m1"}, long_line + "\n" + init(), lines({long_line.c_str()}), "", 0},
      {"LF at byte 256",
       {"-m1"},
       long_line + "p\n" + init(),
       "",
       error("257: not a Vcode program (magic match failed)"),
       1},
  };
  for (const Case& c : cases) check(c);
}

// With -m1 the output runs from the first slash to the end of the line, arguments such as -q
// included. Without a header line it is empty, where -m prints (none).
TEST(DumpHeaderMode, PathAndWholeLine) {
  const std::string module = init();
  const Case cases[] = {
      {"whole line", {"-m"}, kHeader + module, lines({"(stdin):\t#!/usr/bin/vkx"}), "", 0},
      {"path", {"-m1"}, kHeader + module, lines({"/usr/bin/vkx"}), "", 0},
      {"path from the first slash",
       {"-m1"},
       "#! /opt/vek/bin/vkx -q\n" + module,
       lines({"/opt/vek/bin/vkx -q"}),
       "",
       0},
      {"no slash", {"-m1"}, "#!vkx\n" + module, lines({"#!vkx"}), "", 0},
      {"no header line", {"-m"}, module, lines({"(stdin):\t(none)"}), "", 0},
      {"no header line, path only", {"-m1"}, module, "", "", 0},
      {"hex changes nothing", {"-mx"}, kHeader + module, lines({"(stdin):\t#!/usr/bin/vkx"}), "", 0},
  };
  for (const Case& c : cases) check(c);
}

// Letters are checked in all arguments before the first file name, and one bad letter ends the run
// before the module is dumped. Usage goes to standard error without the VKDUMP prefix.
TEST(DumpCommandLine, UnknownLetterPrintsUsage) {
  const std::string usage =
      lines({"", "Usage: vkdump [-imux1] [file ...]", "", "-i - summarize Vcode sizes (VKINFO mode)",
             "-m - print the #!header of the module", "-u - unassemble (UX mode)",
             "-x - use hex numbers (default = decimal)", "-1 - (with -i) print one-line summaries",
             "     (with -m) print only the interpreter path", ""});
  const Case cases[] = {
      {"unknown", {"-z"}, init(), "", usage, 1},
      {"after good letters", {"-ux2"}, init(), "", usage, 1},
      {"in a later argument", {"-u", "-m", "-h", "file"}, init(), "", usage, 1},
  };
  for (const Case& c : cases) check(c);
}

TEST(DumpCommandLine, OptionsEndAtTheFirstFileName) {
  TempDir dir;
  const std::string a = dir.file("a.o");
  vek::test::write_file(a, init());
  // "-" alone has no letters: no options, and no file name either.
  check({"dash", {"-", "-m1"}, kHeader + init(), lines({"/usr/bin/vkx"}), "", 0});
  // The summary of a.o is printed before -u fails to open as a file: 5 + 3 bytes of image, 3 of
  // them text. Position 0 means that nothing of -u was read.
  check({"later dashes are names",
         {"-1", a, "-u"},
         "",
         lines({("v=7 i=00008 t=00003 d=00000 s=00000 " + a).c_str()}),
         error("0: -u: cannot open"),
         1});
}

// The counts start again with each file. The first error ends the run: what earlier files printed
// stays, and later files print nothing.
TEST(DumpFiles, InOrderUntilTheFirstError) {
  TempDir dir;
  const std::string a = dir.file("a.o"), e = dir.file("empty"), h = dir.file("h.o"), bad = dir.file("bad");
  vek::test::write_file(a, measured());
  vek::test::write_file(e, "");
  vek::test::write_file(h, kHeader + measured());
  vek::test::write_file(bad, "#!x\n\x01");
  const std::string sa = "v=7 i=00135 t=00033 d=00024 s=00010 " + a,
                    sh = "v=7 i=00150 t=00048 d=00024 s=00010 " + h;
  // The file none is not written, so it cannot be opened. A directory named as a file fails at
  // opening, one on standard input only at reading.
  const Case cases[] = {
      {"an empty file is no error",
       {"-1", a, e, h},
       "",
       lines({sa.c_str(), (e + ": empty").c_str(), sh.c_str()}),
       "",
       0},
      {"header mode",
       {"-m", h, a},
       "",
       lines({(h + ":\t#!/usr/bin/vkx").c_str(), (a + ":\t(none)").c_str()}),
       "",
       0},
      {"stop at a bad file",
       {"-1", a, bad, h},
       "",
       lines({sa.c_str()}),
       error("5: not a Vcode program (magic match failed)"),
       1},
      {"stop at a missing file",
       {"-1", h, dir.file("none"), a},
       "",
       lines({sh.c_str()}),
       error("0: " + dir.file("none") + ": cannot open"),
       1},
      {"a directory cannot be opened", {dir.path()}, "", "", error("0: " + dir.path() + ": cannot open"), 1},
  };
  for (const Case& c : cases) check(c);
}

TEST(DumpFiles, WriteFailureIsAnError) {
  TempDir dir;
  const std::string a = dir.file("a.o");
  vek::test::write_file(a, measured());
  // A closed pipe is refused output like a full disk, not a signal.
  for (vek::test::Output output : vek::test::kRefusingOutputs) {
    vek::test::RunOptions o;
    o.output = output;
    auto r = vek::test::run({vek::test::tool("vkdump"), "-u", a}, {}, o);
    EXPECT_FALSE(r.signaled);
    // Position 132 is the full length of measured(): the failure is reported after the whole input
    // was read.
    EXPECT_EQ(r.err, error("132: file write error"));
    EXPECT_EQ(r.status, 1);
  }
}

// A terminal whose other side has written `bytes` and gone away: reading
// it gives those bytes and then fails.
class FailingInput {
 public:
  // A checked step that fails returns early with ready_ still false; the other side can be opened
  // only after unlockpt.
  explicit FailingInput(const std::string& bytes) {
    master_ = posix_openpt(O_RDWR | O_NOCTTY);
    if (master_ < 0 || grantpt(master_) != 0 || unlockpt(master_) != 0) return;
    int slave = open(ptsname(master_), O_RDWR | O_NOCTTY);
    if (slave < 0) return;
    termios t;
    tcgetattr(slave, &t);
    // Without raw mode the terminal would change the bytes on the way, for example LF to CR LF.
    cfmakeraw(&t);
    tcsetattr(slave, TCSANOW, &t);
    ready_ = write(slave, bytes.data(), bytes.size()) == static_cast<ssize_t>(bytes.size());
    // With this side closed, reads from master_ fail once the written bytes are used up; left
    // open, they would wait for more.
    close(slave);
  }
  ~FailingInput() {
    if (master_ >= 0) close(master_);
  }
  bool ready() const { return ready_; }
  // Runs vkdump with options and this as its standard input.
  RunResult dump(const char* options) const {
    // The tool's path arrives as $0, and exec replaces the shell, so output and status are
    // vkdump's own. The child must inherit master_, which O_CLOEXEC at its opening would prevent.
    const std::string script = "exec \"$0\" " + std::string(options) + " 0<&" + std::to_string(master_);
    return vek::test::run({"/bin/sh", "-c", script, vek::test::tool("vkdump")});
  }

 private:
  int master_ = -1;
  bool ready_ = false;
};

// A directory opens as standard input but cannot be read. It must not pass for an empty file,
// which gives status 0.
TEST(DumpFiles, ReadFailureIsAnError) {
  for (const char* options : {"-u", "-i", "-m"}) {
    auto r = vek::test::run(
        {"/bin/sh", "-c", std::string("exec \"$0\" ") + options + " </", vek::test::tool("vkdump")});
    EXPECT_EQ(r.out, "") << "a directory on standard input, " << options;
    EXPECT_EQ(r.err, error("0: file read error")) << options;
    EXPECT_EQ(r.status, 1) << options;
  }

  // The bytes that did arrive are listed; no summary is made of part of a
  // file, and a count word cut short is not taken for a string size.
  const std::string file = Builder().op(INIT, 7, 1).op(NUM, 5).op(HDR);
  const std::string listed = lines({"    0  INIT        7       1", "    5  NUM         5", "    8  HDR  "});
  // The listing fails after the 9 bytes of file, the summary at 12 with 3 INIT bytes read twice.
  // The half count prints as 0xFF01, or -255. In header mode the line is not printed, as the byte
  // behind it could not be read.
  const Case cases[] = {
      {"listing", {"-u"}, file, listed, error("9: file read error"), 1},
      {"summary", {"-1"}, file, "", error("12: file read error"), 1},
      {"count word",
       {"-u"},
       file + "\x88\x01",
       listed + "    9  STR      -255",
       error("11: file read error"),
       1},
      {"magic", {"-m"}, "#!/x\n", "", error("5: file read error"), 1},
  };
  // A terminal gives its bytes once, so each case makes its own. Only the first argument is passed
  // on; a case must put its letters there.
  for (const Case& c : cases) {
    FailingInput in(c.input);
    ASSERT_TRUE(in.ready()) << c.what;
    auto r = in.dump(c.args[0].c_str());
    EXPECT_EQ(r.out, c.out) << c.what << "\n" << vek::test::escaped(r.out);
    EXPECT_EQ(r.err, c.err) << c.what;
    EXPECT_EQ(r.status, c.status) << c.what;
  }
}

}  // namespace
