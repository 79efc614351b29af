// Programs compiled by vktrn, linked by vkld and run under vkx.
#include <gtest/gtest.h>

#include "compiler/test/support.h"

namespace compiler_test {
namespace {

using vek::test::exists;
using vek::test::read_file;
using vek::test::TempDir;
using vek::test::tool;

struct Ran {
  std::string out;
  int status;
};

// Compiles the fixtures in order in one directory (each finds the classes
// of the earlier ones in CLASSDIR), links them and runs the program.
Ran build_and_run(const std::vector<std::string>& modules) {
  TempDir dir;
  std::string linked;
  for (const std::string& m : modules) {
    auto c = compile(fixture(m + ".vek"), dir.path());
    EXPECT_EQ(c.status, 0) << m << "\n" << c.err;
    linked += c.module;
  }
  vek::test::RunOptions options;
  options.cwd = dir.path();
  auto ld = vek::test::run({tool("vkld")}, linked, options);
  EXPECT_EQ(ld.status, 0) << ld.err;
  EXPECT_EQ(read_file(dir.file("LIBDIR")).value_or("").rfind("vek", 0), 0u);
  vek::test::write_file(dir.file("prog.vx"), ld.out);
  auto vm = vek::test::run({tool("vkx"), dir.file("prog.vx")}, {}, options);
  EXPECT_EQ(vm.err, "");
  return {vm.out, vm.status};
}

TEST(Run, ProceduresLoopsAndData) {
  auto r = build_and_run({"vek", "numbers"});
  EXPECT_EQ(r.out, "5040\n123\n321\n-3\n5\n32764\n1245\n42\n20xAB\n24\n037\n16\n-1\n");
  EXPECT_EQ(r.status, 3);
}

TEST(Run, ClassesAcrossModules) {
  auto r = build_and_run({"vek", "counter", "main"});
  EXPECT_EQ(r.out, "fifteen\nsent\n");
  EXPECT_EQ(r.status, 0);
}

}  // namespace
}  // namespace compiler_test
