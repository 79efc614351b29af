// The native core vek.x as the build leaves it in the tree: the fixed layout
// that generated code relies on, the library file form around it, and the
// block as vkcgexe places it in every program.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>

#include "tests/harness/harness.h"
#include "runtime/core/test/native/native.h"
#include "vcode/vcode.h"

namespace vek::native {
namespace {

constexpr size_t kCode = 834;  // the code, up to the signature
constexpr size_t kTable = 6, kDispatcher = 0x26, kMessage = 0x34, kPsp = 0x4F, kEnv = 0x51;
constexpr size_t kRoutines = 0x53, kInit = 0x305;
constexpr size_t kPlaced = 32 + 16;  // file offset of the core in an EXE: header, stub

const char* const kNames[16] = {"vek_bpw",     "vek_memcopy", "vek_memcomp", "vek_memfill",
                                "vek_memscan", "vek_getarg",  "vek_getenv",  "vek_open",
                                "vek_seek",    "vek_close",   "vek_read",    "vek_write",
                                "vek_newline", "vek_remove",  "vek_rename",  "vek_cvalist"};

uint16_t word(const std::string& s, size_t at) {
  return static_cast<uint16_t>(static_cast<uint8_t>(s[at]) | static_cast<uint8_t>(s[at + 1]) << 8);
}

// The target of the near call (E8 rel16) at `at`.
size_t call_target(const std::string& s, size_t at) {
  EXPECT_EQ(static_cast<uint8_t>(s[at]), 0xE8) << "no near call at " << at;
  return static_cast<uint16_t>(at + 3 + word(s, at + 1));
}

class Layout : public ::testing::Test {
 protected:
  void SetUp() override {
    auto file = test::read_file(test::tree() + "/lib/vek.x");
    ASSERT_TRUE(file) << "no vek.x in " << test::tree() << "/lib";
    lib = *file;
    ASSERT_GT(lib.size(), kCode);
  }
  std::string lib;
};

TEST_F(Layout, CodeThenSignatureAndTheSixteenNamesInIdOrder) {
  std::string names = "VEKLIB";
  for (const char* n : kNames) names += static_cast<char>(std::string(n).size() + 2) + std::string(n) + '\0';
  names += '\0';
  EXPECT_EQ(test::escaped(lib.substr(kCode)), test::escaped(names));
  // vkcgexe takes the last signature for the end of the code.
  EXPECT_EQ(lib.find("VEKLIB"), kCode);
}

TEST_F(Layout, EntryGateDispatcherMessageAndWords) {
  EXPECT_EQ(call_target(lib, 0), kInit);
  EXPECT_EQ(call_target(lib, 3), kDispatcher);
  // pop si; mov di, si; add di, ax; cs: mov ax, [di]; sub si, 6; jmp ax
  EXPECT_EQ(test::escaped(lib.substr(kDispatcher, kMessage - kDispatcher)),
            test::escaped(std::string("\x5E\x89\xF7\x01\xC7\x2E\x8B\x05\x81\xEE\x06\x00\xFF\xE0", 14)));
  EXPECT_EQ(lib.substr(kMessage, kPsp - kMessage), "memory allocation problem\r\n");
  EXPECT_EQ(word(lib, kPsp), 0);
  EXPECT_EQ(word(lib, kEnv), 0);
  EXPECT_EQ(static_cast<uint8_t>(lib[kInit]), 0x5E) << "init begins with pop si";
}

TEST_F(Layout, JumpTableHoldsTheRoutinesInIdOrder) {
  size_t previous = 0;
  for (size_t id = 0; id < 16; ++id) {
    SCOPED_TRACE(kNames[id]);
    size_t entry = word(lib, kTable + 2 * id);
    if (id == 0) {
      EXPECT_EQ(entry, kRoutines);
    }
    EXPECT_GT(entry, previous);
    EXPECT_LT(entry, kInit);
    previous = entry;
  }
}

// A program of nothing but HALT, translated with LIBDIR naming the core:
// behind the stub lies the core, its jump table moved by 0x10, all else
// unchanged, and then the program.
TEST_F(Layout, PlacedBehindTheStubWithItsJumpTableRelocated) {
  test::TempDir dir;
  test::write_file(dir.file("LIBDIR"), "vek\r\n");
  test::write_file(dir.file("halt.vx"), vcode::Builder().op(vcode::INIT, 7, 0).op(vcode::HALT, 0).bytes());
  Exe exe = translate(dir.file("halt.vx"), dir.path());
  ASSERT_TRUE(exe.ok) << exe.log;
  ASSERT_GT(exe.image.size(), kPlaced + kCode);
  std::string placed = exe.image.substr(kPlaced, kCode);
  std::string expected = lib.substr(0, kCode);
  for (size_t id = 0; id < 16; ++id) {
    uint16_t w = word(expected, kTable + 2 * id) + 0x10;
    expected[kTable + 2 * id] = static_cast<char>(w & 0xFF);
    expected[kTable + 2 * id + 1] = static_cast<char>(w >> 8);
  }
  EXPECT_EQ(test::escaped(placed), test::escaped(expected));
  // mov ax, 0; mov ah, 4Ch; int 21h: the program right behind the core.
  EXPECT_EQ(test::escaped(exe.image.substr(kPlaced + kCode, 7)),
            test::escaped(std::string("\xB8\x00\x00\xB4\x4C\xCD\x21", 7)));
}

}  // namespace
}  // namespace vek::native
