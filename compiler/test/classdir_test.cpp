// Class directories: what CLASSDIR holds after a compilation, how later
// compilations find classes, and every way a class directory is refused.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>

#include "compiler/test/support.h"

namespace compiler_test {
namespace {

using vek::test::escaped;
using vek::test::exists;
using vek::test::read_file;
using vek::test::TempDir;
using vek::test::write_file;

// Ends the error output of a fatal error only; ordinary errors also give status 1 but lack this
// line.
const std::string kEnd = "terminating.\r\n";

// One directory entry, with its fields in file order; the name offset that precedes them in the
// file is left out.
struct Row {
  int value, size, flags;
  std::string name;
};

// Low byte first, so 7 becomes 07 00 and -1 becomes FF FF. The character list keeps zero bytes,
// which a C string would lose.
std::string le(int w) { return {static_cast<char>(w & 0xFF), static_cast<char>((w >> 8) & 0xFF)}; }

// A class directory file as the compiler writes it (name fields 0).
std::string cdir(const std::vector<Row>& rows) {
  // Four letters, a two-byte count, eight bytes for each entry, then the names in entry order,
  // each closed by a NUL. The first name of a one-entry file therefore starts at byte 14.
  std::string f = "CDIR" + le(static_cast<int>(rows.size()));
  for (const Row& r : rows) f += le(0) + le(r.value) + le(r.size) + le(r.flags);
  for (const Row& r : rows) f += r.name + '\0';
  return f;
}

enum : int {
  CNST = 0x1,
  PROC = 0x4,
  IPROC = 0x20,
  PUBLC = 0x40,
  EXTRN = 0x80,
  CLSS = 0x100,
  IVAR = 0x400,
  METHOD = PROC | PUBLC | EXTRN | IVAR,
};

// A public interface class and a public class with a constant, a method
// and a private variable, in module io.
const char* kIo =
    "MODULE io();\n"
    "PUBLIC ICLASS sys(\"sys\") IDECL out(2, 1); END\n"
    "PUBLIC CLASS io()\n"
    "  VAR h;\n"
    "  PUBLIC CONST EOF = %1;\n"
    "  PUBLIC open(p) RETURN p;\n"
    "  hidden() RETURN 0;\n"
    "END\n"
    "DO END\n";

const std::vector<Row> kIoRows = {
    {-1, 1, CLSS | PUBLC, "sys"},
    {1, 2, PROC | IPROC | PUBLC | IVAR, "out"},
    {0, 0, 0, "*io*"},
    {-1, 1, CLSS | PUBLC, "io"},
    {-1, 0, CNST | PUBLC | IVAR, "eof"},
    {3, 1, METHOD, "open"},
    {0, 0, 0, "*io*"},
};

// The globals f, s and x take labels 2, 3 and 4. The second call of open is there to show that no
// second EXT is written.
const char* kUser =
    "MODULE user(io, sys); OBJECT f[io], s[sys]; VAR x;\n"
    "DO x := f.open(io.eof); s.out(x, 1); x := io + 1; x := f.open(0); END";

// EXT and IREF come just before the code of the first call that needs them. The receiver is pushed
// after the arguments and counts in CLEAN: open has one argument and cleans 2 words, out has two
// and cleans 3. The bare class name io compiles to NUM 1, the size in its row.
const char* kUserBody =
    "EXT 1 7 \"io_open\"\nNUM -1\nLDGV 2\nCALX 1\nCLEAN 2\nSAVG 4\n"
    "IREF 1 7 \"sys_out\"\nLDG 4\nNUM 1\nLDGV 3\nICALX 1\nCLEAN 3\nPOP\n"
    "NUM 1\nNUM 1\nADD\nSAVG 4\n"
    "NUM 0\nLDGV 2\nCALX 1\nCLEAN 2\nSAVG 4\n";

TEST(ClassDirectory, PublicClassesAreWrittenAfterAnErrorFreeRun) {
  TempDir dir;
  auto r = compile(kIo, dir.path());
  ASSERT_EQ(r.status, 0) << r.err;
  // Only open gets a PUB line and the MHDR and ENDM frame. The private hidden, at label 5, is
  // compiled like a plain procedure, with HDR and END.
  EXPECT_EQ(declarations(r.listing),
            "LIB 3 \"sys\"\nIPROC 1 7 \"sys_out\"\nCMAP 2 1\n"
            "PUB 3 7 \"io_open\"\nCLAB 3\nMHDR\nHINT 2\nLDL -3\nPOP\nJUMP 2\nCLAB 2\nENDM\n"
            "CLAB 5\nHDR\nHINT 0\nNUM 0\nPOP\nJUMP 4\nCLAB 4\nEND\n"
            "CLAB 1\nHDR\nHINT 0\nEND\n");
  EXPECT_EQ(escaped(read_file(dir.file("CLASSDIR")).value_or("")), escaped(cdir(kIoRows)));
}

TEST(ClassDirectory, ALaterCompilationUsesTheClassesAndRecompilingReplacesThem) {
  TempDir dir;
  ASSERT_EQ(compile(kIo, dir.path()).status, 0);
  std::string first = read_file(dir.file("CLASSDIR")).value_or("");
  auto u = compile(kUser, dir.path());
  ASSERT_EQ(u.status, 0) << u.err;
  // rfind with position 0 tests for a prefix, so the rest of the listing is left to the body check
  // below.
  EXPECT_EQ(declarations(u.listing).rfind("DLAB 2\nVEC 1\nDLAB 3\nVEC 1\nDLAB 4\nVEC 0\nCLAB 1\n", 0), 0u);
  EXPECT_EQ(body(u.listing), kUserBody);
  // The classes the run read are written back once, not twice.
  auto after_user = read_file(dir.file("CLASSDIR")).value_or("");
  // The six bytes are the letters and the entry count. Seven rows were read; writing them twice
  // would give 14.
  EXPECT_EQ(after_user.substr(0, 6), "CDIR" + le(7));
  // Compiling io again retires its old classes before defining them anew.
  ASSERT_EQ(compile(kIo, dir.path()).status, 0);
  // Compares the whole file byte by byte, so labels and row order must come out the same as in the
  // first run.
  EXPECT_EQ(escaped(read_file(dir.file("CLASSDIR")).value_or("")), escaped(first));
}

TEST(ClassDirectory, LinksSurviveTheRetirementOfOlderClasses) {
  TempDir dir;
  // CLASSDIR: io's class first, then lib's, so that retiring io moves lib.
  ASSERT_EQ(compile("MODULE io(); PUBLIC CLASS io() END DO END", dir.path()).status, 0);
  ASSERT_EQ(compile("MODULE lib(); PUBLIC CLASS lib() PUBLIC m() RETURN 0; END DO END", dir.path()).status,
            0);
  auto r = compile("MODULE io(lib); OBJECT l[lib]; PUBLIC CLASS io() END DO l.m(); END", dir.path());
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(body(r.listing), "EXT 1 5 \"lib_m\"\nLDGV 2\nCALX 1\nCLEAN 1\nPOP\n");
}

// Places the classes in each of the three search path entries in turn and expects the same code
// from all of them.
TEST(ClassDirectory, ClassesAreFoundAlongTheSearchPath) {
  TempDir lib;
  ASSERT_EQ(compile(kIo, lib.path()).status, 0);
  std::string classes = read_file(lib.file("CLASSDIR")).value_or("");
  std::filesystem::create_directories(lib.file("classes"));
  write_file(lib.file("classes/io.dir"), classes);
  write_file(lib.file("classes/sys.dir"), classes);
  struct Case {
    const char* how;
    std::string prefix;
    std::map<std::string, std::string> env;
    bool here;
  } cases[] = {
      {"#classpath", "#classpath \"" + lib.file("classes") + "\";\n", {}, false},
      {"VEKDIR", "", {{"VEKDIR", lib.path()}}, false},
      {"current directory", "", {}, true},
  };
  for (const Case& c : cases) {
    TempDir dir;
    // One file is enough here although user also links sys: io.dir holds both classes, so
    // load_class finds sys in the cache and needs no sys.dir.
    if (c.here) write_file(dir.file("io.dir"), classes);
    auto r = compile(c.prefix + kUser, dir.path(), c.env);
    EXPECT_EQ(r.status, 0) << c.how << r.err;
    EXPECT_EQ(body(r.listing), kUserBody) << c.how;
    // The public classes read are now in this directory's CLASSDIR.
    auto written = read_file(dir.file("CLASSDIR"));
    ASSERT_TRUE(written.has_value()) << c.how;
    EXPECT_EQ(written->substr(0, 6), "CDIR" + le(7)) << c.how;
  }
  TempDir empty;
  // VEKDIR leads to a real directory with other classes in it, so the search runs to its end
  // before it fails.
  auto missing = compile(std::string("MODULE m(nope); DO END"), empty.path(), {{"VEKDIR", lib.path()}});
  EXPECT_EQ(missing.err, diag("*m*: 1: class not available: nope") + kEnd);
  // A file that does not hold the class ends the search all the same.
  write_file(empty.file("nope.dir"), classes);
  missing = compile(std::string("MODULE m(nope); DO END"), empty.path());
  EXPECT_EQ(missing.err, diag("*m*: 1: class not available: nope") + kEnd);
  // A path of more than 128 characters is never tried: directory, slash,
  // "io", ".dir" and the terminator.
  for (size_t length : {120, 121}) {
    std::string deep = lib.path() + "/";
    // Pads the path to exactly the wanted length. The temporary path must be shorter than 120
    // characters, or the unsigned subtraction wraps around.
    deep += std::string(length - deep.size(), 'd');
    std::filesystem::create_directories(deep);
    write_file(deep + "/io.dir", classes);
    TempDir fresh;
    auto r = compile("#classpath \"" + deep + "\"; MODULE m(io); DO END", fresh.path());
    // With 120 the sum 120 + 2 + 6 is 128 and the file is read. With 121 it is 129, load_class
    // skips the directory, and the class is found nowhere else.
    EXPECT_EQ(r.err, length == 120 ? "" : diag("*m*: 1: class not available: io") + kEnd) << length;
  }
}

TEST(ClassDirectory, MessagesAndClassConstants) {
  TempDir dir;
  ASSERT_EQ(compile(kIo, dir.path()).status, 0);
  const std::string head = "MODULE u(io); OBJECT o[io]; VAR p, x;\nDO ";
  struct Case {
    const char* statements;
    std::string err;
  } cases[] = {
      {"o.nope();", diag("*u*: 2: cannot answer message: nope")},
      {"o.eof();", diag("*u*: 2: cannot answer message: eof")},
      {"SEND(p, io, eof());", diag("*u*: 2: not a method: eof")},
      // A method the class does not have is refused in SEND as in a message.
      {"SEND(p, io, nope(1));", diag("*u*: 2: cannot answer message: nope")},
      {"o.1();", diag("*u*: 2: method name expected") + diag("*u*: 2: missing ';'")},
      {"o.open;", diag("*u*: 2: incomplete message: open")},
      {"o.open(1, 2);", diag("*u*: 2: wrong number of arguments: open")},
      {"x := io.nope;", diag("*u*: 2: no such class constant")},
      {"x := io.open;", diag("*u*: 2: not a class constant")},
      {"x := o[1];", diag("*u*: 2: bad subscript: o")},
      {"o := 1;", diag("*u*: 2: bad lvalue: o")},
      {"CALL o.open(1);", diag("*u*: 2: CALL used in message")},
      {"SEND(o, io, open(1));", diag("*u*: 2: bad pointer in SEND: o")},
  };
  for (const Case& c : cases) {
    auto r = compile(head + c.statements + " END", dir.path());
    EXPECT_EQ(r.err, c.err) << c.statements;
    EXPECT_EQ(r.status, 1) << c.statements;
  }
  // A missing class constant counts as 0.
  auto missing = compile(head + "x := io.nope; END", dir.path());
  EXPECT_EQ(body(missing.listing), "NUM 0\nSAVG 4\n");
  auto send = compile(head + "SEND(p, io, open(1)); x := io.eof; x := o.open(2); END", dir.path());
  ASSERT_EQ(send.status, 0) << send.err;
  EXPECT_EQ(body(send.listing),
            "EXT 1 7 \"io_open\"\nNUM 1\nLDG 3\nCALX 1\nCLEAN 2\nPOP\nNUM -1\nSAVG 4\n"
            "NUM 2\nLDGV 2\nCALX 1\nCLEAN 2\nSAVG 4\n");
  auto conflict = compile("VAR io; DO END", dir.path());
  EXPECT_EQ(conflict.err, diag("1: duplicate symbol (class conflict): io"));
}

TEST(ClassDirectory, CorruptFilesAreFatal) {
  std::string one = "CDIR" + le(1) + le(0) + le(-1) + le(1) + le(CLSS | PUBLC);
  struct Case {
    std::string file;
    std::string err;
  } cases[] = {
      {"CDI", diag("1: corrupt CLASSDIR: #1") + kEnd},
      {"CDIX" + le(0), diag("1: corrupt CLASSDIR: #1") + kEnd},
      {"CDIR", diag("1: corrupt CLASSDIR: #2") + kEnd},
      {"CDIR\x01", diag("1: corrupt CLASSDIR: #2") + kEnd},
      {one.substr(0, 13), diag("1: corrupt CLASSDIR: #3") + kEnd},
      {one + "c", diag("1: corrupt CLASSDIR: #4") + kEnd},
      {cdir({{-1, 1, CLSS | PUBLC, "c"}, {0, 0, 0, "**"}}).substr(0, 26),
       diag("1: corrupt CLASSDIR: #4") + kEnd},
      {"CDIR" + le(0xFFFF), diag("1: class directory cache overflow") + kEnd},
      {"CDIR" + le(2047), diag("1: class directory cache overflow") + kEnd},
      {"CDIR" + le(1) + std::string(8, '\0') + std::string(6200, 'n') + '\0',
       diag("1: name space overflow (rdclsdir)") + kEnd},
  };
  for (const Case& c : cases) {
    TempDir dir;
    write_file(dir.file("CLASSDIR"), c.file);
    auto r = compile("DO END", dir.path());
    EXPECT_EQ(r.err, c.err) << escaped(c.file.substr(0, 20));
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(read_file(dir.file("CLASSDIR")), c.file);
  }
  // A corrupt NAME.dir is reported under the same name.
  TempDir dir;
  write_file(dir.file("k.dir"), "CDIR");
  EXPECT_EQ(compile("MODULE m(k); DO END", dir.path()).err, diag("*m*: 1: corrupt CLASSDIR: #2") + kEnd);
}

TEST(ClassDirectory, AcceptedShapesAndFilesLeftAlone) {
  TempDir dir;
  // No entries, and surplus names, are both fine; the private class of the
  // second file is kept in the cache but never written.
  for (const std::string& file :
       {std::string("CDIR") + le(0), cdir({{-1, 1, CLSS, "c"}, {0, 0, 0, "**"}}) + "extra" + '\0'}) {
    write_file(dir.file("CLASSDIR"), file);
    auto r = compile("MODULE m(); DO END", dir.path());
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(read_file(dir.file("CLASSDIR")), file);
  }
  TempDir none;
  EXPECT_EQ(compile("CLASS c() END DO END", none.path()).status, 0);
  EXPECT_FALSE(exists(none.file("CLASSDIR")));
}

TEST(ClassDirectory, AFailedWriteKeepsThePreviousFile) {
  TempDir dir;
  ASSERT_EQ(compile(kIo, dir.path()).status, 0);
  std::string before = read_file(dir.file("CLASSDIR")).value_or("");
  // With a file size limit of 0 every write to a file fails; the module
  // still reaches standard output, a pipe.
  vek::test::RunOptions options;
  options.cwd = dir.path();
  auto r =
      vek::test::run({"/bin/sh", "-c", "trap '' XFSZ; ulimit -f 0; exec \"$0\"", vek::test::tool("vktrn")},
                     "MODULE two(); PUBLIC CLASS two() END DO END", options);
  EXPECT_EQ(r.err, diag("*two*: 1: error writing CLASSDIR: #1") + kEnd);
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(read_file(dir.file("CLASSDIR")), before);
  size_t files = 0;
  for (const auto& e : std::filesystem::directory_iterator(dir.path())) files += e.is_regular_file();
  EXPECT_EQ(files, 1u) << "a temporary file was left behind";
}

TEST(SymbolTable, Limits) {
  // A cache of 2000 entries leaves 47 entries beside self.
  std::vector<Row> rows;
  for (int i = 0; i < 2000; ++i) rows.push_back({0, 0, 0, "z"});
  TempDir dir;
  write_file(dir.file("CLASSDIR"), cdir(rows));
  std::string vars = "VAR v0";
  for (int i = 1; i < 60; ++i) vars += ", v" + std::to_string(i);
  // The own symbols have slots 2000 to 2047. With self in one of them, v0 to v46 take the rest,
  // and v47 would need slot 1999, which belongs to the cache.
  auto r = compile(vars + "; DO END", dir.path());
  EXPECT_EQ(r.err, diag("1: too many symbols: v47") + kEnd);
  // 47 names of 128 characters fill the name space behind "self".
  std::string names = "VAR ";
  // Starting the count at 100 keeps all names at 128 characters, 129 bytes with the NUL. After the
  // 5 bytes of "self", 47 names end at 6068; the next would reach 6197, beyond the limit of 6144.
  for (int i = 0; i < 48; ++i) names += (i ? ", " : "") + std::string(125, 'n') + std::to_string(100 + i);
  auto full = compile(names + "; DO END");
  EXPECT_EQ(full.err, diag("1: out of name space: " + std::string(125, 'n') + "147") + kEnd);
  // Labels 2 to 65535 serve 65534 strings; the next one has none left.
  std::string strings = "VAR x; DO ";
  // Even an empty string takes a data label of its own, so the labels run out with very little
  // source text.
  for (int i = 0; i < 65535; ++i) strings += "x:=\"\";";
  auto labels = compile(strings + " END");
  EXPECT_EQ(labels.err, diag("1: out of labels") + kEnd);
}

}  // namespace
}  // namespace compiler_test
