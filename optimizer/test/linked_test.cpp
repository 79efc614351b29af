// Modules optimized before linking, and linked programs optimized, run
// under vkx as the plain program does.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "optimizer/test/equivalence.h"
#include "optimizer/test/support.h"
#include "vcode/vcode.h"

namespace vek::optimizer::test {
namespace {

using namespace vcode;

// Writes the top word through interface reference 1 (vek_write).
constexpr std::string_view kOutX = "; SAVG 2; NUM 1; LDGV 2; NUM 2; NUM 0; ICALX 1; CLEAN 4; POP;";

std::string module(Builder directives, std::string_view code) {
  Builder b;
  b.op(INIT, 7, 1).op(CALL, 1).op(HALT, 0).op(DATA, 0);
  return b.bytes() + directives.bytes() + assemble(code);
}

// The interface module, a library publishing calc(x) and a main module
// calling it; every procedure has something to optimize.
std::vector<std::string> modules() {
  std::string out(kOutX);
  Builder core;
  core.name(IPROC, 1, "vek_write").op(CMAP, 3, 2);
  Builder lib;
  lib.str(LIB, "vek").name(PUB, 3, "lib_calc").name(IREF, 1, "vek_write");
  lib.op(DLAB, 2).op(VEC, 1).op(DLAB, 4).op(DATA, 7).op(DLAB, 5).op(VEC, 3);
  std::string calc =
      "CLAB 3; HDR; HINT 1; LDL -2; NUM 1; MUL; NUM 0; ADD" + out + "LDG 4; NUM 2; ADD; SAVG 4; LDG 4" + out +
      "NUM 0; BRF 10; NUM 99" + out +
      "CLAB 10; JUMP 11; CLAB 12; JUMP 13; CLAB 11; JUMP 12; CLAB 13;"
      "LDGV 5; LDL -2; NUM 2; MOD; NORM; LDGV 5; LDL -2; NUM 2; MOD; DEREF; LDL -2; ADD; STORE;"
      "LDGV 5; NUM 1; DEREF" +
      out + "LDG 4; LDL -2; ADD; LDG 4; LDL -2; MUL; LESS" + out + "LDL -2; NUM 3; NUM 4; MUL; MUL; POP; END";
  Builder main;
  main.name(EXT, 1, "lib_calc").name(IREF, 1, "vek_write").op(DLAB, 2).op(VEC, 1);
  std::string body = "CLAB 1; HDR; HINT 0; NUM 5; CALX 1; CLEAN 1" + out +
                     "NUM 2; NUM 3; ADD; CALX 1; CLEAN 1" + out + "NUM 1; LNOT; BRT 3; NUM 7" + out +
                     "CLAB 3; END";
  return {module(core, "CLAB 1; HDR; HINT 0; END"),
          module(lib, calc + "; CLAB 1; HDR; HINT 0; NUM 40; NUM 2; ADD" + out + "END"), module(main, body)};
}

vek::test::RunResult link(const std::string& input) {
  vek::test::TempDir dir;
  vek::test::RunOptions o;
  o.cwd = dir.path();
  return vek::test::run({vek::test::tool("vkld")}, input, o);
}

std::string optimized(const std::string& input) {
  auto r = vkopt(input);
  EXPECT_EQ(r.status, 0) << r.err;
  return r.out;
}

TEST(Linked, OptimizedModulesAndProgramsRunAlike) {
  std::string plain, modules_optimized;
  for (const std::string& m : modules()) {
    plain += m;
    modules_optimized += optimized(m);
  }
  EXPECT_NE(modules_optimized, plain);
  auto program = link(plain);
  ASSERT_EQ(program.status, 0) << program.err;
  // The linked program, as it is and optimized.
  Comparison c = expect_same_behaviour(program.out);
  EXPECT_EQ(c.plain.status, 0) << c.plain.err;
  EXPECT_EQ(words(c.plain.out), (std::vector<int>{42, 5, 9, 5, -1, 60, 5, 11, 10, -1, 60, 7}));
  EXPECT_LT(c.optimized.size(), program.out.size());
  // Modules optimized one by one, linked, and optimized again.
  auto from_optimized = link(modules_optimized);
  ASSERT_EQ(from_optimized.status, 0) << from_optimized.err;
  Comparison again = expect_same_behaviour(from_optimized.out);
  EXPECT_EQ(again.plain.out, c.plain.out);
  EXPECT_EQ(again.plain.status, c.plain.status);
  // Concatenated modules go through vkopt as one stream, chunk by chunk.
  EXPECT_EQ(optimized(plain), modules_optimized);
}

}  // namespace
}  // namespace vek::optimizer::test
