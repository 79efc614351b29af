// Erroneous sources and the diagnostics they produce, word for word.
#include <gtest/gtest.h>

#include "compiler/test/support.h"

namespace compiler_test {
namespace {

// Feeds faulty sources to the compiler and checks the full error text and exit status 1, including
// the follow-on messages that error recovery produces. A text that ends with this line belongs to
// a run that gave up at once; without it the compiler recovered and read on to the end. The later
// tests look at what a failed run leaves behind: the module on standard output and CLASSDIR. The
// nesting test also compiles a deep source that has to succeed.
const std::string kEnd = "terminating.\r\n";

// Both members are strings, not pointers, because some sources and most messages are put together
// at run time.
struct Case {
  std::string source;
  std::string err;
};

// Takes a pointer range since the tables differ in length. The status is 1 for recovered errors
// too, not just for fatal ones.
void expect_diagnostics(const Case* begin, const Case* end) {
  for (const Case* c = begin; c != end; ++c) {
    auto r = compile(c->source);
    EXPECT_EQ(r.err, c->err) << c->source;
    EXPECT_EQ(r.status, 1) << c->source;
  }
}

TEST(Diagnostics, Declarations) {
  const Case cases[] = {
      {"CONST B = -~1; DO END", diag("1: constant value expected") + diag("1: missing ';'") +
                                    diag("1: DO or declaration expected") + kEnd},
      {"VAR v[0]; DO END", diag("1: bad vector size: v")},
      {"VAR b::%1; DO END", diag("1: bad vector size: b")},
      {"DECL f(2); f(a) RETURN a; DO END", diag("1: redeclaration type mismatch: f")},
      {"PUBLIC VAR x; DO x := 1; END", diag("1: PUBLIC in wrong context")},
      {"PUBLIC DO END", diag("1: PUBLIC in wrong context") + diag("1: bad declaration") +
                            diag("1: DO or declaration expected") + kEnd},
      {"DECL f(1), g(0);\nDO END",
       diag("2: missing procedure declaration: g") + diag("2: missing procedure declaration: f")},
      {"DECL f(1); f(x) RETURN x; f(y) RETURN y; DO END", diag("1: duplicate symbol: f")},
      {"VAR x; g() DO VAR x; END DO END", diag("1: duplicate symbol: x")},
      {"VAR self; DO END", diag("1: duplicate symbol: self")},
      {"IDECL f(1, 0); DO END", diag("1: IDECL in wrong context") + diag("1: IDECL in non-class context")},
      {"CLASS c() IDECL f(1, 0); END DO END", diag("1: IDECL in wrong context")},
      {"CLASS c() MODULE m(); END DO END", diag("1: MODULE in wrong context")},
      {"PUBLIC CLASS c() END DO END", diag("1: public class in anonymous module")},
      {"CLASS c() CLASS d() END END DO END", diag("1: nested class declaration")},
      {"CLASS c() VAR x; DO END", diag("1: missing END in CLASS")},
      {"CLASS c() f() DO END DECL g(1); END DO END", diag("1: missing procedure declaration: g")},
      {"ICLASS c(1) END DO END", diag("1: library name expected in ICLASS")},
      {"MODULE (); DO END", diag("1: module name expected")},
      {"MODULE a();\nMODULE b(); DO END", diag("*a*: 2: nested module declaration: b")},
      {"STRUCT = a; DO END", diag("1: struct name expected")},
      {"STRUCT s = 1; DO END", diag("1: member name expected")},
      {"OBJECT o; DO END", diag("1: missing '['") + diag("1: symbol expected")},
      {"OBJECT o[nope]; DO o := 1; END",
       diag("1: class not available: nope") + diag("1: undefined symbol: o") + diag("1: bad lvalue")},
      {"f(1) RETURN 0; DO END", diag("1: argument name expected")},
      {"CONST a = b; DO END", diag("1: undefined symbol: b")},
      {"VAR v; CONST a = v; DO END", diag("1: not a constant")},
      {"CONST a = 1 DO END", diag("1: missing ';'")},
      {"CONST a 1; DO END", diag("1: missing '='")},
      {"DECL f 1); DO END", diag("1: missing '('") + diag("1: missing procedure declaration: f")},
      {"VAR x;", diag("1: DO or declaration expected") + kEnd},
      {"VAR 1; DO END", diag("1: symbol expected")},
  };
  expect_diagnostics(std::begin(cases), std::end(cases));
}

TEST(Diagnostics, Expressions) {
  std::string big = "VAR x; DO x := [";
  // Writes 129 members with a comma before all but the first, so the table is well formed and its
  // size is the only thing to refuse.
  for (int i = 0; i < 129; ++i) big += i ? ",1" : "1";
  big += "]; END";
  // Packed members may run from -128 to 255: of 300, %129, 255 and %128 the first two are
  // reported. A rejected member is not counted, so a table with no other one is also reported as
  // empty. Tables may nest three deep; the fourth level ends the run, while the three-level table
  // before it in the same row passes silently.
  const Case cases[] = {
      {"VAR x; DO x := 1 -> 2; END",
       diag("1: missing ':'") + diag("1: bad expression") + diag("1: missing ';'")},
      {"VAR x; DO x := * 2; END", diag("1: unexpected binary operator")},
      {"VAR x; DO x := ) 1; END",
       diag("1: bad expression") + diag("1: missing ';'") + diag("1: bad statement")},
      {"VAR x; f() RETURN 0; DO x := f; END", diag("1: incomplete procedure call")},
      {"VAR x; DO x := CALL x; END", diag("1: incomplete procedure call")},
      {"f(a) RETURN a; DO f(1, 2); END", diag("1: wrong number of arguments: f")},
      {"VAR x; DO x := x(1); END", diag("1: call of non-procedure: x")},
      {"VAR x; DO x := x[1](1); END", diag("1: call of non-procedure")},
      {"VAR v[2]; DO CALL v(1); END", diag("1: bad indirect call: v")},
      {"VAR x; DO x.m(); END", diag("1: invalid object: x")},
      {"DO self.m(); END", diag("1: invalid object: self")},
      {"VAR x; DO CALL x.m(); END", diag("1: CALL used in message") + diag("1: invalid object: x")},
      {"CONST c = 1; DO c[1] := 2; END", diag("1: bad subscript: c")},
      {"CONST c = 1; VAR x; DO x := @c; END", diag("1: unknown address: c")},
      {"VAR x; DO x := @1; END", diag("1: symbol expected") + diag("1: bad lvalue") + diag("1: missing ';'")},
      {"VAR x; DO x := PACKED 1; END", diag("1: packed vector expected")},
      {"VAR x; DO x := PACKED [300, %129, 255, %128]; END",
       diag("1: vector member too big") + diag("1: vector member too big")},
      {"VAR x; DO x := PACKED []; END", diag("1: empty table")},
      {"VAR x; DO x := PACKED [\"s\"]; END", diag("1: byte value expected") + diag("1: empty table")},
      {"VAR x; DO x := []; END", diag("1: empty table")},
      {"VAR x; DO x := [;]; END", diag("1: table member expected") + diag("1: empty table")},
      {"VAR x; DO x := [@y]; END", diag("1: undefined symbol: y")},
      {"CONST k = 1; VAR x; DO x := [@k]; END", diag("1: unknown address: k")},
      // A table holds static addresses only: an instance variable has none.
      {"CLASS c() VAR n; f() RETURN [@n, 1]; END DO END", diag("1: unknown address: n")},
      {"VAR x; DO x := [[[1]]]; x := [[[[1]]]]; END", diag("1: too many nested tables") + kEnd},
      {big, diag("1: table too big") + kEnd},
      {"VAR x; DO SEND(1, c, m()); END", diag("1: expected variable in SEND") + diag("1: missing ';'")},
      {"CONST k = 1; DO SEND(k, c, m()); END", diag("1: bad pointer in SEND: k")},
      {"DO SEND(p, c, m()); END", diag("1: undefined symbol: p")},
      {"VAR p; DO SEND(p, nope, m()); END", diag("1: class not available: nope")},
      {"VAR p; DO SEND(p, 1, m()); END", diag("1: missing class in SEND") + diag("1: missing ';'")},
  };
  expect_diagnostics(std::begin(cases), std::end(cases));
  // The call is compiled as written in spite of the wrong count.
  auto r = compile("f(a) RETURN a; DO f(1, 2); END");
  // CLEAN 2 follows the two arguments written, not the one declared, so it removes what was
  // pushed.
  EXPECT_EQ(body(r.listing), "NUM 1\nNUM 2\nCALL 3\nCLEAN 2\nPOP\n");
}

TEST(Diagnostics, Statements) {
  // After a bad statement the compiler skips ahead to the semicolon and goes on, so x := 2 behind
  // the faulty x 1 gives no second message. The last two rows differ in where the input ends: a
  // statement is expected in the first, while in the second the skipping itself runs into the end
  // and adds its own message.
  const Case cases[] = {
      {"DO 1; END", diag("1: bad statement")},
      {"VAR x; DO x 1; x := 2; END", diag("1: bad statement")},
      {"CONST c = 1; DO c := 2; END", diag("1: bad lvalue: c")},
      {"f() RETURN 0; DO f := 2; END", diag("1: bad lvalue: f")},
      {"VAR v[2]; DO v := 1; END", diag("1: missing subscript: v")},
      {"VAR x; DO x := 1 END", diag("1: missing ';'")},
      {"VAR x; DO IE (x) x := 1; x := 2; END", diag("1: missing 'ELSE'")},
      {"DO ELSE; END", diag("1: ELSE with no matching IE")},
      {"CONST c = 1; DO FOR (c = 1, 2) ; END", diag("1: bad variable in FOR: c")},
      {"VAR v[2]; DO FOR (v = 1, 2) ; END", diag("1: bad variable in FOR: v")},
      {"DO FOR (i = 1, 2) ; END", diag("1: undefined symbol: i")},
      {"VAR i; DO FOR (i 1, 2) ; END", diag("1: missing '='")},
      {"VAR i; DO FOR (i = 1 2) ; END", diag("1: missing ','")},
      {"DO LEAVE; END", diag("1: LEAVE in wrong context")},
      {"DO LOOP; END", diag("1: LOOP in wrong context")},
      {"DO RETURN 1; END", diag("1: RETURN in wrong context")},
      {"VAR x; DO IF x) x := 1; END", diag("1: missing '('")},
      {"VAR x; DO IF (x x := 1; END", diag("1: missing ')'")},
      {"DO #foo; END", diag("1: invalid # syntax")},
      {"DO #classpath; #debug x; END", diag("1: invalid # syntax") + diag("1: missing ';'") +
                                           diag("1: undefined symbol: x") + diag("1: bad statement")},
      {"DO ;", diag("1: unexpected EOF") + kEnd},
      {"DO x", diag("1: undefined symbol: x") + diag("1: bad statement") +
                   diag("1: EOF found in error recovery") + kEnd},
  };
  expect_diagnostics(std::begin(cases), std::end(cases));
}

// The error stands in the main program, after the public class is complete. The class must not be
// recorded when it ends, but only once the whole module has compiled.
TEST(Diagnostics, ErrorsLeaveTheClassDirectoryAlone) {
  vek::test::TempDir dir;
  auto r = compile("MODULE m(); PUBLIC CLASS c() END DO x := 1; END", dir.path());
  EXPECT_EQ(r.status, 1);
  EXPECT_FALSE(vek::test::exists(dir.file("CLASSDIR")));
}

TEST(Diagnostics, AFatalErrorKeepsOnlyWhatWasFlushed) {
  // 100 globals make 611 bytes of module; a fatal error after them leaves
  // the first full buffer of 512 bytes on standard output.
  std::string decls = "VAR v0";
  for (int i = 1; i < 100; ++i) decls += ", v" + std::to_string(i);
  decls += ";\n";
  auto whole = compile(decls + "DO END");
  // Stops the test here on failure, because the whole module is the reference for the cut one.
  ASSERT_EQ(whole.status, 0) << whole.err;
  auto cut = compile(decls + "DO $ END");
  EXPECT_EQ(cut.status, 1);
  EXPECT_EQ(cut.err, diag("2: bad input character: 0x24") + kEnd);
  // Of the 611 bytes 99 are missing: what was still in the buffer at the fatal error is dropped,
  // not written.
  ASSERT_EQ(cut.module.size(), 512u);
  EXPECT_EQ(cut.module, whole.module.substr(0, 512));
}

// Nesting is followed by recursion: a source nested deeper than any
// program needs is refused before it can exhaust the stack, and a deep
// but reasonable one still compiles.
TEST(Diagnostics, NestingTooDeep) {
  auto repeat = [](const std::string& s, int n) {
    std::string r;
    for (int i = 0; i < n; ++i) r += s;
    return r;
  };
  // One source for each kind of recursion: parentheses, prefix operators and blocks. The million
  // operators need no closing part, so nothing but their depth is at fault.
  const std::string refused[] = {
      "VAR x; DO x := " + repeat("(", 30000) + "1" + repeat(")", 30000) + "; END",
      "VAR x; DO x := " + repeat("~", 1000000) + "1; END",
      "DO " + repeat("DO ", 50000) + repeat("END ", 50000) + "END",
  };
  for (const std::string& source : refused) {
    auto r = compile(source);
    // The message stands alone, without follow-on errors from the unread rest. Only 40 characters
    // of the source are printed on failure, as it can be a million long.
    EXPECT_EQ(r.err, diag("1: nesting too deep") + kEnd) << source.substr(0, 40);
    EXPECT_EQ(r.status, 1);
  }
  // Sets the lower bound for the limit: 900 parentheses and 90 blocks inside the main one must
  // compile. A new limit has to stay above these and below the counts refused above.
  auto r = compile("VAR x; DO x := " + repeat("(", 900) + "1" + repeat(")", 900) + "; " + repeat("DO ", 90) +
                   repeat("END ", 90) + "END");
  EXPECT_EQ(r.err, "");
  EXPECT_EQ(r.status, 0);
}

// A module that standard output refuses (a full device, or a pipe whose
// reader has gone) is a failed compilation: the exit status says so and
// CLASSDIR is left alone.
TEST(Diagnostics, RefusedOutput) {
  for (vek::test::Output output : vek::test::kRefusingOutputs) {
    SCOPED_TRACE(output == vek::test::Output::ReaderGone ? "closed pipe" : "/dev/full");
    // A new directory for each output, so that no CLASSDIR can be left from the round before.
    vek::test::TempDir dir;
    vek::test::RunOptions o;
    o.cwd = dir.path();
    // Keeps a class path from the environment of the test run out of the compilation.
    o.unset = {"VEKDIR"};
    o.output = output;
    auto r = vek::test::run({vek::test::tool("vktrn")}, "MODULE m(); PUBLIC CLASS k() END DO END\n", o);
    EXPECT_EQ(r.err, diag("*m*: 2: file write error") + kEnd);
    EXPECT_EQ(r.status, 1);
    // Writing to a pipe without a reader raises SIGPIPE, which by default kills the process; the
    // compiler has to outlive it to report the error and exit with 1.
    EXPECT_FALSE(r.signaled);
    EXPECT_FALSE(vek::test::exists(dir.file("CLASSDIR")));
  }
}

}  // namespace
}  // namespace compiler_test
