// The XMem extension: block handles, byte access, copies to and from the
// data space, and the limits of a block.
#include <gtest/gtest.h>

#include "vm/test/program.h"

namespace vkx_test {
namespace {

// Runs programs that call the block procedures and compares the words and bytes they put out with
// one expected sequence. XMem binds the procedures to a Program; the tests append calls whose
// answers go out in order, so an added or moved call must be matched at the same place in the
// expected output. Handles and block contents carry over from call to call within a program.
struct XMem {
  explicit XMem(Program& p)
      : alloc(p.bind("xmem_alloc", 1, 0)),
        fini(p.bind("xmem_fini", 0, 0)),
        free(p.bind("xmem_free", 1, 0)),
        get(p.bind("xmem_get", 2, 0)),
        init(p.bind("xmem_init", 0, 0)),
        put(p.bind("xmem_put", 3, 0)),
        read(p.bind("xmem_read", 4, 4)),
        write(p.bind("xmem_write", 4, 4)),
        copy(p.bind("xmem_copy", 4, 0)) {}
  uint16_t alloc, fini, free, get, init, put, read, write, copy;
};

RunResult run_ok(const Program& p) {
  RunResult r = run(p.bytes());
  EXPECT_EQ(r.err, "");
  EXPECT_EQ(r.status, 0);
  return r;
}

TEST(XMem, HandlesAreTakenInOrderAndReused) {
  Program p;
  XMem x(p);
  p.icall(x.init, {}).out();
  // Sixteen blocks can exist at once: the calls answer 0 to 15, and the seventeenth answers -1.
  for (int i = 0; i < 17; ++i) p.icall(x.alloc, {100}).out();
  p.icall(x.free, {3}).out().icall(x.free, {3}).out();
  // Handle 3 is the one just freed, so it is given out again.
  p.icall(x.alloc, {10}).out();
  p.icall(x.get, {16, 0}).out().icall(x.get, {-1, 0}).out();
  p.icall(x.free, {5}).out().icall(x.get, {5, 0}).out();
  // A second init drops the blocks still held: handle 0 is refused until alloc gives it out anew.
  p.icall(x.init, {}).out().icall(x.get, {0, 0}).out().icall(x.alloc, {1}).out();
  p.halt();
  std::vector<int> expected{0};
  for (int i = 0; i < 16; ++i) expected.push_back(i);
  expected.insert(expected.end(), {-1, 0, -1, 3, -1, -1, 0, -1, 0, -1, 0});
  EXPECT_EQ(words(run_ok(p).out), expected);
}

TEST(XMem, BytesAndCopies) {
  Program p;
  XMem x(p);
  uint16_t text = p.str("0123456789"), buf = p.vec(6);
  p.icall(x.alloc, {65535}).op(POP);  // handle 0
  // A byte is stored and put answers it as stored: 300 - 256 = 44.
  p.icall(x.put, {0, 7, 300}).out().icall(x.get, {0, 7}).out();
  // Offsets are unsigned, and 65534 is the last byte of this block.
  p.icall(x.put, {0, 65534, -1}).out().icall(x.get, {0, 65534}).out();
  p.icall(x.write, {0, 100, Val::addr(text), 10}).out();
  p.icall(x.read, {0, 100, Val::addr(buf), 10}).out().print(buf, 10);
  p.icall(x.get, {0, 109}).out();
  // Overlapping copies inside the block, both ways.
  p.icall(x.copy, {0, 101, 100, 6}).out().icall(x.read, {0, 100, Val::addr(buf), 10}).out();
  p.print(buf, 10);
  // Bytes 102 to 107, "123457", move down by two, and the last four, "5789", stay.
  p.icall(x.copy, {0, 100, 102, 6}).out().icall(x.read, {0, 100, Val::addr(buf), 10}).out();
  p.print(buf, 10);
  p.icall(x.fini, {}).out().icall(x.get, {0, 7}).out();  // blocks stay after fini
  p.halt();
  EXPECT_EQ(run_ok(p).out, word(44) + word(44) + word(255) + word(255) + word(0) + word(0) + "0123456789" +
                               word('9') + word(0) + word(0) + "0012345789" + word(0) + word(0) +
                               "1234575789" + word(0) + word(44));
}

TEST(XMem, AccessesBeyondABlockTouchNothing) {
  Program p;
  XMem x(p);
  uint16_t text = p.str("ABCDEFGH"), buf = p.str("........");
  p.icall(x.alloc, {8}).op(POP);  // handle 0
  p.icall(x.write, {0, 0, Val::addr(text), 8}).out();
  p.icall(x.get, {0, 8}).out().icall(x.put, {0, 8, 1}).out();
  // The range would end at 4 + 5 = 9, past the 8 bytes, so the whole write is refused, including
  // the part that would fit.
  p.icall(x.write, {0, 4, Val::addr(text), 5}).out();
  p.icall(x.read, {0, 0, Val::addr(buf), 9}).out();
  // Even a count of 0 is refused when the offset lies beyond the end; offset 8, the end itself, is
  // accepted below.
  p.icall(x.read, {0, 9, Val::addr(buf), 0}).out();
  p.icall(x.copy, {0, 4, 0, 5}).out().icall(x.copy, {0, 0, 4, 5}).out();
  p.icall(x.read, {0, 8, Val::addr(buf), 0}).out();  // an empty range at the end
  // The dots show that the refused reads stored nothing, and the read after this shows the block
  // unchanged.
  p.print(buf, 8);
  p.icall(x.read, {0, 0, Val::addr(buf), 8}).out().print(buf, 8);
  // A buffer reaching past the data space.
  p.icall(x.read, {0, 0, 65530, 8}).out();
  // A block of size 0 still takes a handle, 1 here, but has no byte 0 to get.
  p.icall(x.alloc, {0}).out().icall(x.get, {1, 0}).out();  // an empty block
  p.halt();
  EXPECT_EQ(run_ok(p).out, word(0) + word(-1) + word(-1) + word(-1) + word(-1) + word(-1) + word(-1) +
                               word(-1) + word(0) + "........" + word(0) + "ABCDEFGH" + word(-1) + word(1) +
                               word(-1));
}

}  // namespace
}  // namespace vkx_test
