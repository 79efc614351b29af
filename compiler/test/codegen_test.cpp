// Source snippets and the exact Vcode they compile to.
#include <gtest/gtest.h>

#include "compiler/test/support.h"

namespace compiler_test {
namespace {

// Compiles short sources and compares the listing text with strings written out in full, so a
// change of one instruction, operand or label fails a test. Rows go either through expect_body,
// whose text holds just the statements of the main program, or through expect_declarations, whose
// text also holds data, procedures and the main program's own frame. Label 1 belongs to the main
// program and the others count up from 2 as the compiler needs them. An added declaration or
// branch in a source therefore shifts the numbers after it.
struct Case {
  const char* source;
  const char* code;
};

// Checks the error text first, so that a snippet that no longer compiles shows its diagnostic
// beside the listing difference.
void expect_body(const Case& c) {
  auto r = compile(c.source);
  EXPECT_EQ(r.err, "") << c.source;
  EXPECT_EQ(body(r.listing), c.code) << c.source;
}

// The expected text must end with the block of the main program, CLAB 1 to END, even where that is
// empty; the start-up lines INIT to DATA 0 are left out of it.
void expect_declarations(const Case& c) {
  auto r = compile(c.source);
  EXPECT_EQ(r.err, "") << c.source;
  EXPECT_EQ(declarations(r.listing), c.code) << c.source;
}

TEST(Module, TheWholeModuleIsByteExact) {
  auto r = compile(fixture("module.vek"));
  EXPECT_EQ(r.status, 0) << r.err;
  // The module is compared byte for byte; the listing is printed on failure because it can be
  // read.
  EXPECT_EQ(r.module, fixture("module.o")) << r.listing;
  // CALL 1 at the start reaches the main program by label, although its code comes last, after the
  // data and the procedure with entry label 4.
  EXPECT_EQ(r.listing,
            "INIT 7 1\nCALL 1\nHALT 0\nDATA 0\nDLAB 2\nVEC 0\nCLAB 4\nHDR\nHINT 1\nLDL -2\nNUM 1\nADD\n"
            "POP\nJUMP 3\nCLAB 3\nEND\nCLAB 1\nHDR\nHINT 0\nNUM 2\nCALL 4\nCLEAN 1\nSAVG 2\nEND\n");
}

// Globals a, b, c, x, v (4 words), s (6 bytes) take labels 2 to 7.
constexpr const char* kGlobals = "VAR a, b, c, x, v[4], s::6; DO ";

TEST(Expressions, OperatorsAndLogic) {
  const Case cases[] = {
      {"x := a - b - c;", "LDG 2\nLDG 3\nSUB\nLDG 4\nSUB\nSAVG 5\n"},
      {"x := a + b * c;", "LDG 2\nLDG 3\nLDG 4\nMUL\nADD\nSAVG 5\n"},
      {"x := a * b + c;", "LDG 2\nLDG 3\nMUL\nLDG 4\nADD\nSAVG 5\n"},
      {"x := -a * b;", "LDG 2\nNEG\nLDG 3\nMUL\nSAVG 5\n"},
      {"x := a = b = c;", "LDG 2\nLDG 3\nEQU\nLDG 4\nEQU\nSAVG 5\n"},
      {"x := a .< b & ~c mod 2 ./ 3;",
       "LDG 2\nLDG 3\nLDG 4\nBNOT\nNUM 2\nMOD\nNUM 3\nUDIV\nBAND\nULESS\nSAVG 5\n"},
      {"x := (a + b) * c;", "LDG 2\nLDG 3\nADD\nLDG 4\nMUL\nSAVG 5\n"},
      {"x := a \\/ b /\\ c;", "LDG 2\nNBRT 8\nPOP\nLDG 3\nNBRF 9\nPOP\nLDG 4\nCLAB 9\nCLAB 8\nSAVG 5\n"},
      {"x := a /\\ b /\\ c;", "LDG 2\nNBRF 8\nPOP\nLDG 3\nNBRF 8\nPOP\nLDG 4\nCLAB 8\nSAVG 5\n"},
      {"x := a -> b : c;", "LDG 2\nBRF 9\nLDG 3\nJUMP 8\nCLAB 9\nLDG 4\nCLAB 8\nSAVG 5\n"},
      {"x := a -> 1 : b -> 2 : 3;",
       "LDG 2\nBRF 9\nNUM 1\nJUMP 8\nCLAB 9\nLDG 3\nBRF 11\nNUM 2\nJUMP 10\nCLAB 11\nNUM 3\nCLAB 10\n"
       "CLAB 8\nSAVG 5\n"},
  };
  // The joined string is a temporary that lives until the call returns, which is long enough for
  // the pointer in Case.
  for (const Case& c : cases) expect_body({(std::string(kGlobals) + c.source + " END").c_str(), c.code});
}

// Reading an element ends in DEREF or DREFB, while taking its address or storing to it uses NORM
// or NORMB. The target address is computed before the value, as STORE and STORB expect. A byte
// subscript takes one factor only: s::a+1 adds 1 to the byte, but v[a+1] adds it to the index.
TEST(Expressions, VariablesSubscriptsAndAddresses) {
  const Case cases[] = {
      {"x := v[a+1];", "LDGV 6\nLDG 2\nNUM 1\nADD\nDEREF\nSAVG 5\n"},
      {"x := s::a+1;", "LDGV 7\nLDG 2\nDREFB\nNUM 1\nADD\nSAVG 5\n"},
      {"x := a[b][c];", "LDG 2\nLDG 3\nDEREF\nLDG 4\nDEREF\nSAVG 5\n"},
      {"x := v;", "LDGV 6\nSAVG 5\n"},
      {"x := @v[3];", "LDGV 6\nNUM 3\nNORM\nSAVG 5\n"},
      {"x := @s::2;", "LDGV 7\nNUM 2\nNORMB\nSAVG 5\n"},
      {"x := @a;", "LDGV 2\nSAVG 5\n"},
      {"v[1] := 7;", "LDGV 6\nNUM 1\nNORM\nNUM 7\nSTORE\n"},
      {"s::a := 65;", "LDGV 7\nLDG 2\nNORMB\nNUM 65\nSTORB\n"},
      {"x := 1;", "NUM 1\nSAVG 5\n"},
  };
  for (const Case& c : cases) expect_body({(std::string(kGlobals) + c.source + " END").c_str(), c.code});
}

// Inner literals are emitted before the table that refers to them: in [1, "ab", [2]] the string is
// 8, the inner table 9 and the outer one 10. Members in parentheses are computed at run time: a +
// 1 and b are saved to labels 8 and 9, which then mark zero cells inside the table. Constant
// members are folded from left to right, so 2+3*4 gives (2+3)*4 = 20.
TEST(Expressions, DataLiterals) {
  const Case cases[] = {
      {"x := \"hi\";", "DLAB 8\nSTR 2 \"hi\"\nLDLAB 8\nSAVG 5\n"},
      {"x := \"\";", "DLAB 8\nSTR 0 \"\"\nLDLAB 8\nSAVG 5\n"},
      {"x := PACKED [1, 0xFF, 'a', %128];", "DLAB 8\nSTR 4 \"\\x01\\xFFa\\x80\"\nLDLAB 8\nSAVG 5\n"},
      {"x := [1, \"ab\", [2]];",
       "DLAB 8\nSTR 2 \"ab\"\nDLAB 9\nDATA 2\nDLAB 10\nDATA 1\nDREF 8\nDREF 9\nLDLAB 10\nSAVG 5\n"},
      {"x := [-1, ~0, 2+3*4, PACKED [7], @a, @v];",
       "DLAB 8\nSTR 1 \"\\x07\"\nDLAB 9\nDATA -1\nDATA -1\nDATA 20\nDREF 8\nDREF 2\nDREF 6\nLDLAB 9\nSAVG "
       "5\n"},
      {"x := [(a + 1, b), 5];",
       "LDG 2\nNUM 1\nADD\nSAVG 8\nLDG 3\nSAVG 9\nDLAB 10\nDLAB 8\nDATA 0\nDLAB 9\nDATA 0\nDATA 5\n"
       "LDLAB 10\nSAVG 5\n"},
  };
  for (const Case& c : cases) expect_body({(std::string(kGlobals) + c.source + " END").c_str(), c.code});
}

// Arguments are pushed first and CLEAN removes as many as were passed. An indirect call loads the
// procedure's address after the arguments, for CALR to take. A call used as a statement drops its
// result with POP. Tables refer to procedures with CREF, not DREF.
TEST(Expressions, CallsAndIndirectCalls) {
  // p, x: labels 2, 3; f: return 4, entry 5; g: return 6, entry 7.
  expect_body(
      {"VAR p, x; f(a, b) RETURN a - b; g() x := 1;\n"
       "DO x := f(1, 2); g(); p := @f; x := CALL p(3); x := [@f, @g]; CALL f(x, x); END",
       "NUM 1\nNUM 2\nCALL 5\nCLEAN 2\nSAVG 3\n"
       "CALL 7\nCLEAN 0\nPOP\n"
       "LDLAB 5\nSAVG 2\n"
       "NUM 3\nLDG 2\nCALR\nCLEAN 1\nSAVG 3\n"
       "DLAB 8\nCREF 5\nCREF 7\nLDLAB 8\nSAVG 3\n"
       "LDG 3\nLDG 3\nCALL 5\nCLEAN 2\nPOP\n"});
  // Argument slots are negative and the last one is -2, so a is -3 and b is -2. g has no RETURN
  // and falls through to the default result, NUM 0 and POP, before its return label 5.
  expect_declarations({"VAR x; f(a, b) RETURN a - b; g() x := 1; DO END",
                       "DLAB 2\nVEC 0\n"
                       "CLAB 4\nHDR\nHINT 2\nLDL -3\nLDL -2\nSUB\nPOP\nJUMP 3\nCLAB 3\nEND\n"
                       "CLAB 6\nHDR\nHINT 0\nNUM 1\nSAVG 2\nNUM 0\nPOP\nCLAB 5\nEND\n"
                       "CLAB 1\nHDR\nHINT 0\nEND\n"});
}

// Constant expressions have no operator precedence: 2+3*4 is 20, not 14. In the second row A and B
// are both -1 and C is 5, which makes a vector of 3. Byte vectors are rounded up to words of two
// bytes, so 5 and 6 bytes both give VEC 3. A STRUCT numbers its members from 0 and its own name is
// their count, here 2.
TEST(Declarations, ConstantsVariablesAndStructures) {
  const Case cases[] = {
      {"CONST A = 2+3*4; VAR v[A]; DO END", "DLAB 2\nVEC 20\n"},
      {"CONST A = -1, B = ~0 | 4, C = 10 - 2 - 3; VAR v[A + B + C]; DO END", "DLAB 2\nVEC 3\n"},
      {"VAR b::5, c::6, d::1; DO END",
       "DLAB 2\nVEC 3\nHINT 2\nDLAB 3\nVEC 3\nHINT 2\nDLAB 4\nVEC 1\nHINT 2\n"},
      {"STRUCT POINT = PX, PY; VAR p[POINT]; DO p[PY] := PX; END",
       "DLAB 2\nVEC 2\nCLAB 1\nHDR\nHINT 0\nLDGV 2\nNUM 1\nNORM\nNUM 0\nSTORE\nEND\n"},
  };
  // Rows without statements get the empty main program appended; the STRUCT row brings its own and
  // is recognised by its CLAB 1.
  for (const Case& c : cases)
    expect_declarations(
        {c.source,
         (std::string(c.code) +
          (std::string(c.code).find("CLAB 1") == std::string::npos ? "CLAB 1\nHDR\nHINT 0\nEND\n" : ""))
             .c_str()});
}

// With three arguments x, y and z are slots -4, -3 and -2. The locals need 3 + 1 cells, which
// STACK 4 reserves and STACK -4 gives back before the default result is set.
TEST(Declarations, LocalsOccupyFrameSlots) {
  // A vector's value is the slot of its lowest address; the next local
  // follows it.
  expect_declarations({"f(x, y, z) DO VAR v[3], w; v[0] := w; w := z + x; END DO END",
                       "CLAB 3\nHDR\nHINT 3\nSTACK 4\n"
                       "LDLV 3\nNUM 0\nNORM\nLDL 4\nSTORE\n"
                       "LDL -2\nLDL -4\nADD\nSAVL 4\n"
                       "STACK -4\nNUM 0\nPOP\nCLAB 2\nEND\n"
                       "CLAB 1\nHDR\nHINT 0\nEND\n"});
  // Each block reserves and releases its own locals: j gets slot 2 above i, and i is still slot 1
  // after the inner block has ended.
  expect_body({"DO VAR i; DO VAR j; j := i; END i := 1; END",
               "STACK 1\nSTACK 1\nLDL 1\nSAVL 2\nSTACK -1\nNUM 1\nSAVL 1\nSTACK -1\n"});
  // A local's name is free again once its procedure has ended.
  expect_declarations({"f() DO VAR t; t := 1; END g() DO VAR t; t := 2; END DO END",
                       "CLAB 3\nHDR\nHINT 0\nSTACK 1\nNUM 1\nSAVL 1\nSTACK -1\nNUM 0\nPOP\nCLAB 2\nEND\n"
                       "CLAB 5\nHDR\nHINT 0\nSTACK 1\nNUM 2\nSAVL 1\nSTACK -1\nNUM 0\nPOP\nCLAB 4\nEND\n"
                       "CLAB 1\nHDR\nHINT 0\nEND\n"});
}

// DECL takes the entry label at once, so f is 2 and CALL 2 can be emitted before the body exists.
// The definition reuses that label and draws only a new one for its return, 5. Without DECL a
// procedure takes its return label first and its entry label next, as g does with 3 and 4.
TEST(Declarations, ForwardDeclarations) {
  expect_declarations({"DECL f(1); g() RETURN f(1); f(x) RETURN x; DO END",
                       "CLAB 4\nHDR\nHINT 0\nNUM 1\nCALL 2\nCLEAN 1\nPOP\nJUMP 3\nCLAB 3\nEND\n"
                       "CLAB 2\nHDR\nHINT 1\nLDL -2\nPOP\nJUMP 5\nCLAB 5\nEND\n"
                       "CLAB 1\nHDR\nHINT 0\nEND\n"});
  // A method declared with DECL is exported under the label the DECL took,
  // and called through it before its definition.
  expect_declarations(
      {"MODULE m(); PUBLIC CLASS k() DECL g(1); h() RETURN g(2); PUBLIC g(x) RETURN x; END DO END",
       "CLAB 4\nHDR\nHINT 0\nNUM 2\nCALL 2\nCLEAN 1\nPOP\nJUMP 3\nCLAB 3\nEND\n"
       "PUB 2 3 \"k_g\"\nCLAB 2\nMHDR\nHINT 2\nLDL -3\nPOP\nJUMP 5\nCLAB 5\nENDM\n"
       "CLAB 1\nHDR\nHINT 0\nEND\n"});
}

// Methods are compiled with the receiver as an extra last argument. It counts in HINT, 3 for the
// two arguments of set, and moves the others down by one: a is -4 and b is -3, and the first local
// is slot 2. SELF passes the receiver on, so self.get() cleans 1 although get has no arguments.
// The private helper keeps the plain procedure frame. The second operand of PUB is the length of
// the name, 6 for pt_get.
TEST(Declarations, ClassesWithMethodsAndInstanceVariables) {
  // helper: return 2, entry 3; get: 4, 5; set: 6, 7.
  auto r = compile(
      "MODULE m();\n"
      "PUBLIC CLASS pt()\n"
      "  VAR x, y;\n"
      "  PUBLIC CONST ORIGIN = 0;\n"
      "  helper(q) RETURN q;\n"
      "  PUBLIC get() RETURN x;\n"
      "  PUBLIC set(a, b) DO VAR t; t := a; x := t; y := self.get() + helper(b); END\n"
      "  PUBLIC each(n, k) DO FOR (y = 0, n) x := x + k; END\n"
      "END\n"
      "DO END");
  EXPECT_EQ(r.err, "");
  EXPECT_EQ(declarations(r.listing),
            "CLAB 3\nHDR\nHINT 1\nLDL -2\nPOP\nJUMP 2\nCLAB 2\nEND\n"
            "PUB 5 6 \"pt_get\"\nCLAB 5\nMHDR\nHINT 1\nLDI 0\nPOP\nJUMP 4\nCLAB 4\nENDM\n"
            "PUB 7 6 \"pt_set\"\nCLAB 7\nMHDR\nHINT 3\nSTACK 1\nLDL -4\nSAVL 2\nLDL 2\nSAVI 0\n"
            "SELF\nCALL 5\nCLEAN 1\nLDL -3\nCALL 3\nCLEAN 1\nADD\nSAVI 1\n"
            "STACK -1\nNUM 0\nPOP\nCLAB 6\nENDM\n"
            "PUB 9 7 \"pt_each\"\nCLAB 9\nMHDR\nHINT 3\n"
            "NUM 0\nSAVI 1\nCLAB 11\nLDI 1\nLDL -4\nUNEXT 12\nLDI 0\nLDL -3\nADD\nSAVI 0\n"
            "CLAB 10\nINCI 1 1\nJUMP 11\nCLAB 12\nNUM 0\nPOP\nCLAB 8\nENDM\n"
            "CLAB 1\nHDR\nHINT 0\nEND\n");
  // Interface IDs count on across interface classes.
  expect_declarations(
      {"MODULE m(); PUBLIC ICLASS a(\"x\") IDECL p(1, 0); END PUBLIC ICLASS b(\"y\") IDECL q(2, 3); END DO "
       "END",
       "LIB 1 \"x\"\nIPROC 1 3 \"a_p\"\nCMAP 1 0\nLIB 1 \"y\"\nIPROC 2 3 \"b_q\"\nCMAP 2 3\n"
       "CLAB 1\nHDR\nHINT 0\nEND\n"});
}

TEST(Declarations, DebugInformation) {
  expect_declarations({"#debug;\nVAR g;\nf(a)\nDO VAR t;\n  t := a;\nEND\nDO END",
                       "DLAB 2\nVEC 0\nGSYM 2 1 \"g\"\n"
                       "CLAB 4\nHDR\nHINT 1\nLSYM -2 1 \"a\"\nLINE 4\nLSYM 1 1 \"t\"\nSTACK 1\n"
                       "LINE 5\nLDL -2\nSAVL 1\nSTACK -1\nNUM 0\nPOP\nCLAB 3\nEND\n"
                       "CLAB 1\nHDR\nHINT 0\nEND\n"});
  // In a method: instance variables, the receiver-shifted arguments, and
  // locals one slot further from the frame.
  expect_declarations({"#debug; CLASS c() VAR n; PUBLIC m(a) DO VAR t; END END DO END",
                       "ISYM 0 1 \"n\"\nCLAB 3\nMHDR\nHINT 2\nLSYM -3 1 \"a\"\nLINE 1\nLSYM 2 1 \"t\"\n"
                       "STACK 1\nSTACK -1\nNUM 0\nPOP\nCLAB 2\nENDM\nCLAB 1\nHDR\nHINT 0\nEND\n"});
}

// FOR takes three labels in a row: step 3, test 4 and exit 5. LOOP jumps to the step, so the
// variable still advances; in WHILE it jumps back to the test. The sign of the step picks UNEXT or
// DNEXT, and a step of 0 counts as downward. LEAVE and LOOP inside a block release its locals
// before they jump, because the jump passes by the STACK -2 at the end of the block.
TEST(Statements, ConditionalsAndLoops) {
  // g takes label 2; the statements' labels follow.
  const Case cases[] = {
      {"DO IF (g) g := 1; END", "LDG 2\nBRF 3\nNUM 1\nSAVG 2\nCLAB 3\n"},
      {"DO IE (g) g := 1; ELSE g := 2; END",
       "LDG 2\nBRF 3\nNUM 1\nSAVG 2\nJUMP 4\nCLAB 3\nNUM 2\nSAVG 2\nCLAB 4\n"},
      {"DO WHILE (g) g := g - 1; END", "CLAB 3\nLDG 2\nBRF 4\nLDG 2\nNUM 1\nSUB\nSAVG 2\nJUMP 3\nCLAB 4\n"},
      {"DO VAR i; FOR (i = 1, 10) g := i; END",
       "STACK 1\nNUM 1\nSAVL 1\nCLAB 4\nLDL 1\nNUM 10\nUNEXT 5\nLDL 1\nSAVG 2\nCLAB 3\nINCL 1 1\n"
       "JUMP 4\nCLAB 5\nSTACK -1\n"},
      {"DO FOR (g = 10, 0, %1) ; END",
       "NUM 10\nSAVG 2\nCLAB 4\nLDG 2\nNUM 0\nDNEXT 5\nCLAB 3\nINCG 2 -1\nJUMP 4\nCLAB 5\n"},
      {"DO FOR (g = 0, 1, 0) ; END",
       "NUM 0\nSAVG 2\nCLAB 4\nLDG 2\nNUM 1\nDNEXT 5\nCLAB 3\nINCG 2 0\nJUMP 4\nCLAB 5\n"},
      {"DO FOR (g = 0, 9, 2+1) LOOP; END",
       "NUM 0\nSAVG 2\nCLAB 4\nLDG 2\nNUM 9\nUNEXT 5\nJUMP 3\nCLAB 3\nINCG 2 3\nJUMP 4\nCLAB 5\n"},
      {"DO WHILE (g) DO VAR a, b; IF (a) LEAVE; LOOP; END END",
       "CLAB 3\nLDG 2\nBRF 4\nSTACK 2\nLDL 1\nBRF 5\nSTACK -2\nJUMP 4\nCLAB 5\nSTACK -2\nJUMP 3\n"
       "STACK -2\nJUMP 3\nCLAB 4\n"},
      {"DO HALT 3; HALT; HALT 1+1; ; END", "HALT 3\nHALT 0\nHALT 2\n"},
  };
  for (const Case& c : cases) expect_body({(std::string("VAR g; ") + c.source).c_str(), c.code});
}

// RETURN pops its value into the result and jumps to the return label, past the default result of
// 0. The default is left out when RETURN is the last statement, as the second row shows. There the
// local is loaded before STACK -1 releases it; the second STACK -1 is the normal end of the block.
TEST(Statements, ReturnsAndTheDefaultResult) {
  const Case cases[] = {
      {"f(a) IF (a) RETURN 1; DO END",
       "CLAB 3\nHDR\nHINT 1\nLDL -2\nBRF 4\nNUM 1\nPOP\nJUMP 2\nCLAB 4\nNUM 0\nPOP\nCLAB 2\nEND\n"},
      {"f(a) DO VAR t; t := a; RETURN t; END DO END",
       "CLAB 3\nHDR\nHINT 1\nSTACK 1\nLDL -2\nSAVL 1\nLDL 1\nPOP\nSTACK -1\nJUMP 2\nSTACK -1\nCLAB 2\nEND\n"},
      {"f() RETURN; DO END", "CLAB 3\nHDR\nHINT 0\nNUM 0\nPOP\nJUMP 2\nCLAB 2\nEND\n"},
  };
  for (const Case& c : cases) {
    std::string src = std::string(c.source);
    if (src.find("DO END") == std::string::npos) src += " DO END";
    // The main program of these rows is empty, so its fixed block closes the expected text.
    expect_declarations({src.c_str(), (std::string(c.code) + "CLAB 1\nHDR\nHINT 0\nEND\n").c_str()});
  }
}

}  // namespace
}  // namespace compiler_test
