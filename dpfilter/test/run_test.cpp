// Filtered programs behave as before under vkx.
//
// The same check over compiled VEK programs and the class library belongs
// here as well, once the compiler, the linker and the class library build:
// compile and link each end-to-end program and hand the linked bytes to
// expect_same_run.
#include <gtest/gtest.h>

#include "dpfilter/test/programs.h"

using namespace vek::vcode;
using namespace vek::dpfilter::test;
using vek::test::RunResult;

namespace {

RunResult vkx(const std::string& program) {
  vek::test::TempDir dir;
  vek::test::write_file(dir.file("prog.vx"), program);
  return vek::test::run({vek::test::tool("vkx"), dir.file("prog.vx")});
}

// Runs `program` under vkx before and after vkdpf: the first run must give
// `out` and `status`, the second the same, from a smaller program.
void expect_same_run(const char* name, const std::string& program, const std::string& out, int status) {
  RunResult before = vkx(program);
  EXPECT_EQ(before.out, out) << name << ": " << before.err;
  EXPECT_EQ(before.status, status) << name;
  RunResult filtered = filter(program);
  ASSERT_EQ(filtered.status, 0) << name << ": " << filtered.err;
  EXPECT_LT(filtered.out.size(), program.size()) << name;
  RunResult after = vkx(filtered.out);
  EXPECT_EQ(after.out, before.out) << name;
  EXPECT_EQ(after.err, before.err) << name;
  EXPECT_EQ(after.status, before.status) << name;
}

// write(buf, n): vek_write to standard output through interface 1.
std::string write_proc(uint16_t label) {
  return proc(label, B().op(NUM, 1).op(LDL, -3).op(LDL, -2).op(NUM, 0).op(ICALL, 1).op(CLEAN, 4).op(POP), 2);
}

// Calls write(label's data, n).
std::string print(uint16_t writer, uint16_t text, uint16_t n) {
  return B().op(LDGV, text).op(NUM, n).raw(call(writer, 2));
}

TEST(Meaning, FilteredProgramsRunAsBefore) {
  // Interfaces, a procedure reached only through a table in static data,
  // and unreachable procedures with interfaces of their own.
  std::string table =
      head() +
      B().name(IPROC, 1, "vek_write")
          .op(CMAP, 3, 2)
          .name(IPROC, 2, "vek_read")
          .op(CMAP, 3, 2)
          .name(IPROC, 3, "vek_getarg")
          .op(CMAP, 3, 2)
          .op(DLAB, 10)
          .str(STR, "hello\n")
          .op(DLAB, 11)
          .str(STR, "from a table\n")
          .op(DLAB, 12)
          .op(CREF, 4) +
      write_proc(2) +
      proc(3,
           B().op(NUM, 0).op(LDGV, 10).op(NUM, 8).op(NUM, 0).op(ICALL, 3).op(CLEAN, 4).op(POP).raw(call(5))) +
      proc(4, print(2, 11, 13)) + proc(5, print(2, 10, 6)) +
      proc(1, print(2, 10, 6) + B().op(LDG, 12).op(CALR).op(CLEAN, 0).op(POP).op(HALT, 3)) + tail({1});

  // Recursion, a method, and unreachable mutual recursion. The results are
  // stored as bytes and written out: fact(5) = 120 = 'x', the object's
  // instance variable 'o'.
  std::string store = B().op(LDGV, 30).op(SWAP).op(STORB).raw(print(2, 30, 1));
  std::string recursive =
      head() +
      B().name(IPROC, 1, "vek_write").op(CMAP, 3, 2).op(DLAB, 30).op(DATA, 0).op(DLAB, 31).op(DATA, 'o') +
      write_proc(2) +
      proc(6,
           B().op(LDL, -2)
               .op(NUM, 2)
               .op(LESS)
               .op(BRF, 20)
               .op(NUM, 1)
               .op(POP)
               .op(JUMP, 21)
               .op(CLAB, 20)
               .op(LDL, -2)
               .op(LDL, -2)
               .op(NUM, 1)
               .op(SUB)
               .op(CALL, 6)
               .op(CLEAN, 1)
               .op(MUL)
               .op(POP)
               .op(CLAB, 21),
           1) +
      proc(7, call(8)) + proc(8, call(7)) + method(9, B().op(LDI, 0).op(POP)) +
      method(13, B().op(LDI, 0).op(POP)) +
      proc(1, B().op(NUM, 5).op(CALL, 6).op(CLEAN, 1).raw(store).op(LDGV, 31).op(CALL, 9).op(CLEAN, 1).raw(
                  store)) +
      tail({1});

  expect_same_run("table", table, "hello\nfrom a table\n", 3);
  expect_same_run("recursive", recursive, "xo", 0);
}

}  // namespace
