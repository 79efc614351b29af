// The debugging information of a program as the loader lays it out: the
// modules of a linked program, their procedures, lines and symbols.
#include "debugger/program.h"

#include <gtest/gtest.h>

#include "debugger/test/linked.h"
#include "vcode/vcode.h"

namespace vek::debugger {
namespace {

using namespace vek::vcode;

TEST(Program, ModulesOfALinkedProgram) {
  std::string error;
  std::optional<Program> p = read_program(test::two_modules(), &error);
  ASSERT_TRUE(p) << error;

  ASSERT_EQ(p->modules.size(), 2u);
  const Module& one = p->modules[0];
  const Module& two = p->modules[1];
  EXPECT_EQ(one.base, 0);
  EXPECT_EQ(two.base, 5);
  EXPECT_EQ(one.begin, 3);  // after JUMP 0
  EXPECT_EQ(one.end, 36);
  EXPECT_EQ(two.begin, 36);
  EXPECT_EQ(two.end, 47);
  EXPECT_EQ(p->startup_begin, 47);
  EXPECT_EQ(p->startup_end, 64);
  EXPECT_EQ(p->etext, 64);
  EXPECT_EQ(p->edata, 14);

  ASSERT_EQ(one.procedures.size(), 2u);
  EXPECT_EQ(one.body, 1);
  const Code& f = one.procedures[0];
  EXPECT_EQ(f.entry, 3);
  EXPECT_EQ(f.end, 21);
  EXPECT_FALSE(f.method);
  EXPECT_EQ(f.arguments(), 1);
  ASSERT_EQ(f.symbols.size(), 2u);
  EXPECT_EQ(f.symbols[0].slot, -2);
  EXPECT_EQ(f.symbols[1].name, "t");
  EXPECT_EQ(f.symbols[1].at, 7);  // before its STACK
  ASSERT_EQ(f.lines.size(), 2u);
  EXPECT_EQ(f.lines[0].address, 4);
  EXPECT_EQ(f.lines[1].line, 4);
  EXPECT_TRUE(one.has_lines);

  ASSERT_EQ(two.procedures.size(), 2u);
  EXPECT_EQ(two.body, 1);
  EXPECT_TRUE(two.procedures[0].method);
  EXPECT_EQ(two.procedures[0].arguments(), 1);
  // The instance symbols before the module's first label are its own.
  ASSERT_EQ(two.ivars.size(), 2u);
  EXPECT_EQ(two.ivars[1].name, "last");
  EXPECT_EQ(two.ivars[1].slot, 1);
  EXPECT_TRUE(one.ivars.empty());

  // Globals: GSYM names the module's own label, which the linker moved.
  ASSERT_EQ(one.globals.size(), 2u);
  EXPECT_EQ(one.globals[0].address, 2);
  EXPECT_FALSE(one.globals[0].vector);
  EXPECT_EQ(one.globals[1].address, 4);
  EXPECT_TRUE(one.globals[1].bytes);
  EXPECT_EQ(one.globals[1].words, 3);
  ASSERT_EQ(two.globals.size(), 1u);
  EXPECT_EQ(two.globals[0].name, "made");
  EXPECT_EQ(two.globals[0].address, 12);

  EXPECT_EQ(p->code_at(10), &f);
  EXPECT_EQ(p->code_at(21), &one.procedures[1]);
  EXPECT_EQ(p->code_at(2), nullptr);
  EXPECT_EQ(p->module_at(40), &two);
  EXPECT_EQ(p->module_at(50), nullptr);
  EXPECT_TRUE(p->in_startup(0));
  EXPECT_TRUE(p->in_startup(50));
  EXPECT_FALSE(p->in_startup(3));
  // Before its first LINE a procedure is at that line; after a LINE, there.
  EXPECT_EQ(p->line_at(3)->line, 3);
  EXPECT_EQ(p->line_at(9)->line, 3);
  EXPECT_EQ(p->line_at(10)->line, 4);
  EXPECT_EQ(p->line_at(20)->line, 4);
  EXPECT_EQ(p->line_at(45), nullptr);  // a body without lines
}

TEST(Program, AModuleRunAsItIs) {
  Builder b;
  b.op(INIT, 7, 1).op(CALL, 1).op(HALT, 0).op(DATA, 0);
  b.op(CLAB, 1).op(HDR).op(HINT, 0).op(LINE, 1).op(END);
  std::string error;
  std::optional<Program> p = read_program(std::string("#!/usr/bin/vkx\n") + std::string(b), &error);
  ASSERT_TRUE(p) << error;
  ASSERT_EQ(p->modules.size(), 1u);
  EXPECT_EQ(p->modules[0].begin, 6);
  EXPECT_EQ(p->modules[0].body, 0);
  EXPECT_EQ(p->startup_begin, 0);
  EXPECT_EQ(p->startup_end, 6);
  EXPECT_EQ(p->line_at(7)->line, 1);
}

TEST(Program, BytesThatAreNoVcode) {
  std::string error;
  EXPECT_FALSE(read_program("MODULE x;", &error));
  EXPECT_EQ(error, "not a Vcode program (magic match failed)");
  EXPECT_FALSE(read_program("", &error));
  EXPECT_FALSE(read_program("#" + std::string(2000, 'x'), &error));
  EXPECT_EQ(error, "#! header too long");
  // A file cut inside an instruction reads as the loader reads it.
  Builder b;
  b.op(INIT, 7, 1).op(CALL, 1).op(HALT, 0).op(CLAB, 1).op(HDR);
  std::string cut = std::string(b) + "\xAD";
  EXPECT_TRUE(read_program(cut, &error));
}

}  // namespace
}  // namespace vek::debugger
