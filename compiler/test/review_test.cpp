// Second-look cases: paths the other tables leave out, where a slip would
// still give a module that runs, or a diagnostic that is missing.
#include <gtest/gtest.h>

#include "compiler/test/support.h"

namespace compiler_test {
namespace {

const std::string kEnd = "terminating.\r\n";

TEST(Review, CleanModules) {
  struct Case {
    const char* source;
    const char* code;  // the declarations after the preamble
  } cases[] = {
      // A local's name is free again once its procedure has ended.
      {"f() DO VAR t; t := 1; END g() DO VAR t; t := 2; END DO END",
       "CLAB 3\nHDR\nHINT 0\nSTACK 1\nNUM 1\nSAVL 1\nSTACK -1\nNUM 0\nPOP\nCLAB 2\nEND\n"
       "CLAB 5\nHDR\nHINT 0\nSTACK 1\nNUM 2\nSAVL 1\nSTACK -1\nNUM 0\nPOP\nCLAB 4\nEND\n"
       "CLAB 1\nHDR\nHINT 0\nEND\n"},
      // A method declared with DECL is exported under the label the DECL
      // took, and called through it before its definition.
      {"MODULE m(); PUBLIC CLASS k() DECL g(1); h() RETURN g(2); PUBLIC g(x) RETURN x; END DO END",
       "CLAB 4\nHDR\nHINT 0\nNUM 2\nCALL 2\nCLEAN 1\nPOP\nJUMP 3\nCLAB 3\nEND\n"
       "PUB 2 3 \"k_g\"\nCLAB 2\nMHDR\nHINT 2\nLDL -3\nPOP\nJUMP 5\nCLAB 5\nENDM\n"
       "CLAB 1\nHDR\nHINT 0\nEND\n"},
      // Interface IDs count on across interface classes.
      {"MODULE m(); PUBLIC ICLASS a(\"x\") IDECL p(1, 0); END PUBLIC ICLASS b(\"y\") IDECL q(2, 3); END DO "
       "END",
       "LIB 1 \"x\"\nIPROC 1 3 \"a_p\"\nCMAP 1 0\nLIB 1 \"y\"\nIPROC 2 3 \"b_q\"\nCMAP 2 3\n"
       "CLAB 1\nHDR\nHINT 0\nEND\n"},
  };
  for (const Case& c : cases) {
    auto r = compile(c.source);
    EXPECT_EQ(r.err, "") << c.source;
    EXPECT_EQ(declarations(r.listing), c.code) << c.source;
  }
}

TEST(Review, InstanceVariablesHaveNoStaticAddress) {
  // A table holds static addresses only: an instance variable has none.
  auto r = compile("CLASS c() VAR n; f() RETURN [@n, 1]; END DO END");
  EXPECT_EQ(r.err, diag("1: unknown address: n"));
  EXPECT_EQ(r.status, 1);
}

TEST(Review, UnknownClassMembers) {
  vek::test::TempDir dir;
  ASSERT_EQ(compile("MODULE io(); PUBLIC CLASS io() PUBLIC open(p) RETURN p; END DO END", dir.path()).status,
            0);
  // A missing class constant counts as 0; a method the class does not have
  // is refused in SEND as in a message to an object.
  auto r = compile("MODULE u(io); VAR p, x; DO x := io.nope; SEND(p, io, nope(1)); END", dir.path());
  EXPECT_EQ(r.err, diag("*u*: 1: no such class constant") + diag("*u*: 1: cannot answer message: nope"));
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(body(r.listing).rfind("NUM 0\nSAVG 3\n", 0), 0u) << r.listing;
}

// Nesting is followed by recursion: a source nested deeper than any
// program needs is refused before it can exhaust the stack, and a deep
// but reasonable one still compiles.
TEST(Review, NestingTooDeep) {
  auto repeat = [](const std::string& s, int n) {
    std::string r;
    for (int i = 0; i < n; ++i) r += s;
    return r;
  };
  const std::string refused[] = {
      "VAR x; DO x := " + repeat("(", 30000) + "1" + repeat(")", 30000) + "; END",
      "VAR x; DO x := " + repeat("~", 1000000) + "1; END",
      "DO " + repeat("DO ", 50000) + repeat("END ", 50000) + "END",
  };
  for (const std::string& source : refused) {
    auto r = compile(source);
    EXPECT_EQ(r.err, "VKTRN: 1: nesting too deep\r\n" + kEnd) << source.substr(0, 40);
    EXPECT_EQ(r.status, 1);
  }
  auto r = compile("VAR x; DO x := " + repeat("(", 900) + "1" + repeat(")", 900) + "; " + repeat("DO ", 90) +
                   repeat("END ", 90) + "END");
  EXPECT_EQ(r.err, "");
  EXPECT_EQ(r.status, 0);
}

// A module that standard output refuses is a failed compilation: the
// exit status says so and CLASSDIR is left alone.
TEST(Review, RefusedOutput) {
  vek::test::TempDir dir;
  vek::test::write_file(dir.file("m.vek"), "MODULE m(); PUBLIC CLASS k() END DO END\n");
  auto r =
      vek::test::run({"/bin/sh", "-c", "exec \"$0\" < m.vek > /dev/full", vek::test::tool("vktrn")}, {}, [&] {
        vek::test::RunOptions o;
        o.cwd = dir.path();
        o.unset = {"VEKDIR"};
        return o;
      }());
  EXPECT_EQ(r.err, "VKTRN: *m*: 2: file write error\r\n" + kEnd);
  EXPECT_EQ(r.status, 1);
  EXPECT_FALSE(vek::test::exists(dir.file("CLASSDIR")));
}

}  // namespace
}  // namespace compiler_test
