// Details of the fault report and of the core services that the broader
// tables do not pin down.
#include <gtest/gtest.h>

#include "vm/test/program.h"

namespace vkx_test {
namespace {

using vek::test::read_file;
using vek::test::write_file;

// A detail that is empty is still a detail: the report keeps its ": ".
TEST(Review, EmptyDetailKeepsItsSeparator) {
  Builder empty_name;
  empty_name.op(INIT, 7, 0).op(DATA, 0).name(IPROC, 1, "");
  RunResult r = run(empty_name.bytes());
  EXPECT_EQ(r.err, "VKX core fault: unsupported interface: \n" + std::string(kStartRegisters));
  EXPECT_EQ(r.status, 2);

  r = vek::test::run({vek::test::tool("vkx"), ""});
  EXPECT_EQ(r.err, "VKX core fault: cannot open program: \n" + std::string(kStartRegisters));
  EXPECT_EQ(r.status, 2);
}

// Mode 3 opens for writing only, at the end of the file: a read on the
// handle fails, a write appends.
TEST(Review, AppendHandleIsWriteOnly) {
  Program p;
  uint16_t read = p.bind("vek_read", 3, 2), write = p.bind("vek_write", 3, 2);
  uint16_t open = p.bind("vek_open", 2, 1), seek = p.bind("vek_seek", 3, 0);
  uint16_t name = p.str("a.txt"), text = p.str("+"), buf = p.vec(2), fd = p.vec(1);
  p.icall(open, {Val::addr(name), 3}).op(SAVG, fd);
  p.icall(read, {Val::at(fd), Val::addr(buf), 2}).out();
  p.icall(write, {Val::at(fd), Val::addr(text), 1}).out();
  p.sys(8, {Val::addr(name), 3}).op(SAVG, fd);  // the same through SYS
  p.icall(seek, {Val::at(fd), 0, 0}).out();
  p.sys(9, {Val::at(fd), Val::addr(buf), 2}).out();
  p.halt();
  TempDir dir;
  write_file(dir.file("a.txt"), "old");
  RunResult r = run_in(dir, p.bytes());
  EXPECT_EQ(r.err, "");
  EXPECT_EQ(r.out, word(-1) + word(1) + word(0) + word(-1));
  EXPECT_EQ(read_file(dir.file("a.txt")), "old+");
}

}  // namespace
}  // namespace vkx_test
