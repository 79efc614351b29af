// Hand-built modules linked by vkld and run under vkx.
#include <gtest/gtest.h>

#include <string>

#include "tests/harness/harness.h"
#include "vcode/vcode.h"

using namespace vek::vcode;
namespace t = vek::test;

namespace {

Builder module() {
  Builder b;
  b.op(INIT, 7, 1).op(CALL, 1).op(HALT, 0).op(DATA, 0);
  return b;
}

// Pushes the arguments of vek_write(1, label, n) and the core object, calls
// through interface reference 1 and drops the result.
Builder& write_out(Builder& b, uint16_t label, uint16_t n) {
  return b.op(NUM, 1).op(LDGV, label).op(NUM, n).op(NUM, 0).op(ICALX, 1).op(CLEAN, 4).op(POP);
}

struct Program {
  t::RunResult link, run;
  std::string libdir;
};

Program link_and_run(const std::string& modules) {
  t::TempDir dir;
  t::RunOptions o;
  o.cwd = dir.path();
  Program p;
  p.link = t::run({t::tool("vkld")}, modules, o);
  t::write_file(dir.file("prog.vx"), p.link.out);
  p.run = t::run({t::tool("vkx"), dir.file("prog.vx")}, {}, o);
  p.libdir = t::read_file(dir.file("LIBDIR")).value_or("(none)");
  return p;
}

// The interface class, a library that publishes a procedure and has a body
// of its own, and a main program: all three number their labels from 1.
std::string three_modules(uint16_t halt) {
  Builder core = module();
  core.name(IPROC, 1, "vek_write").op(CMAP, 3, 2).op(CLAB, 1).op(HDR).op(HINT, 0).op(END);

  Builder greet = module();
  greet.str(LIB, "vek").name(PUB, 3, "greet_say").name(IREF, 1, "vek_write");
  greet.op(DLAB, 2).str(STR, "hi\n").op(DLAB, 4).str(STR, "init\n");
  greet.op(CLAB, 3).op(HDR).op(HINT, 0);
  write_out(greet, 2, 3).op(END);
  greet.op(CLAB, 1).op(HDR).op(HINT, 0);
  write_out(greet, 4, 5).op(END);

  Builder main = module();
  main.name(EXT, 1, "greet_say").name(IREF, 1, "vek_write");
  main.op(DLAB, 2).str(STR, "bye\n");
  main.op(CLAB, 1).op(HDR).op(HINT, 0);
  main.op(CALX, 1).op(CLEAN, 0).op(POP).op(CALX, 1).op(CLEAN, 0).op(POP);
  write_out(main, 2, 4);
  if (halt) main.op(HALT, halt);
  main.op(END);
  return core.bytes() + greet.bytes() + main.bytes();
}

TEST(VkldRun, ModuleBodiesRunInInputOrderAndCallAcrossModules) {
  Program p = link_and_run(three_modules(0));
  EXPECT_EQ(p.link.err, "");
  EXPECT_EQ(p.link.status, 0);
  EXPECT_EQ(p.libdir, "vek\r\n");
  EXPECT_EQ(p.run.err, "");
  EXPECT_EQ(p.run.out, "init\nhi\nhi\nbye\n");
  EXPECT_EQ(p.run.status, 0);
}

TEST(VkldRun, HaltInAModuleBodyEndsTheProgram) {
  Program p = link_and_run(three_modules(3));
  EXPECT_EQ(p.run.out, "init\nhi\nhi\nbye\n");
  EXPECT_EQ(p.run.status, 3);
}

// A module run by itself and the same module linked alone behave alike.
TEST(VkldRun, LinkedAloneLikeRunDirectly) {
  Builder m = module();
  m.name(IPROC, 1, "vek_write").op(CMAP, 3, 2).op(DLAB, 2).str(STR, "alone\n");
  m.op(CLAB, 1)
      .op(HDR)
      .op(HINT, 0)
      .op(NUM, 1)
      .op(LDGV, 2)
      .op(NUM, 6)
      .op(NUM, 0)
      .op(ICALL, 1)
      .op(CLEAN, 4)
      .op(POP)
      .op(END);
  t::TempDir dir;
  t::write_file(dir.file("m.o"), m.bytes());
  t::RunResult direct = t::run({t::tool("vkx"), dir.file("m.o")});
  Program linked = link_and_run(m.bytes());
  EXPECT_EQ(direct.out, "alone\n");
  EXPECT_EQ(direct.status, 0);
  EXPECT_EQ(linked.run.out, direct.out);
  EXPECT_EQ(linked.run.status, direct.status);
}

// What the linker could not resolve stays for vkx to refuse by name.
TEST(VkldRun, UnresolvedReferenceIsRefusedByTheLoader) {
  Builder m = module();
  m.name(EXT, 1, "nowhere_f").op(CLAB, 1).op(HDR).op(HINT, 0).op(CALX, 1).op(CLEAN, 0).op(END);
  Program p = link_and_run(m.bytes());
  EXPECT_EQ(p.link.err, "VKLD: nowhere_f: unresolved external reference\r\n");
  EXPECT_EQ(p.link.status, 1);
  EXPECT_NE(p.run.err.find("unresolved external reference: nowhere_f"), std::string::npos) << p.run.err;
  EXPECT_EQ(p.run.status, 2);
}

}  // namespace
