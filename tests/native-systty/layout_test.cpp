// The library files ttyctl.x and system.x as the tree holds them: entry
// jump, gate, jump table, dispatcher, signature and name list in id order;
// and both as vkcgexe places them in a program behind the core.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/harness/harness.h"
#include "tests/native-systty/support.h"

namespace vek::systty {
namespace {

const std::vector<std::string> kTtyctl = {
    "ttyctl_clear",    "ttyctl_clreol",  "ttyctl_color",  "ttyctl_colors", "ttyctl_columns", "ttyctl_fini",
    "ttyctl_init",     "ttyctl_lines",   "ttyctl_mode",   "ttyctl_move",   "ttyctl_query",   "ttyctl_readc",
    "ttyctl_reserved", "ttyctl_rscroll", "ttyctl_scroll", "ttyctl_writec", "ttyctl_writes"};
const std::vector<std::string> kSystem = {
    "system_chdir",   "system_closedir", "system_dup",   "system_dup2",    "system_fini",
    "system_fork",    "system_getdir",   "system_init",  "system_kill",    "system_mkdir",
    "system_opendir", "system_pipe",     "system_rdchk", "system_readdir", "system_rmdir",
    "system__spawn",  "system__stat",    "system_time",  "system_wait"};

constexpr size_t kDispatcherBytes = 14;
constexpr size_t kCoreDispatcher = 0x26;

unsigned byte(const std::string& s, size_t at) { return static_cast<unsigned char>(s.at(at)); }
unsigned word(const std::string& s, size_t at) { return byte(s, at) | byte(s, at + 1) << 8; }
// The target of the near jump or call (3 bytes) at `at`.
unsigned target(const std::string& s, size_t at) { return (at + 3 + word(s, at + 1)) & 0xFFFF; }

// The names after the signature at s, each a length byte, the name and a
// NUL; a problem is reported as a name beginning with '!'.
std::vector<std::string> names(const std::string& file, size_t s) {
  std::vector<std::string> out;
  size_t at = s + 6;
  while (at < file.size() && file[at] != 0) {
    size_t n = byte(file, at);
    if (n < 2 || at + n > file.size() || file[at + n - 1] != 0) return {"!bad entry"};
    out.push_back(file.substr(at + 1, n - 2));
    at += n;
  }
  if (at + 1 != file.size()) out.push_back("!no 0 byte at the end");
  return out;
}

struct Library {
  const char* file;
  const std::vector<std::string>* names;
};

void PrintTo(const Library& lib, std::ostream* os) { *os << lib.file; }

class Layout : public ::testing::TestWithParam<Library> {};

TEST_P(Layout, EntryGateTableDispatcherAndNames) {
  const Library& lib = GetParam();
  const std::string x = library(lib.file), core = library("vek.x");
  ASSERT_GT(x.size(), 64u) << lib.file;
  ASSERT_GT(core.size(), kCoreDispatcher + kDispatcherBytes);
  const size_t s = x.find("VEKLIB");
  ASSERT_NE(s, std::string::npos);
  EXPECT_EQ(x.find("VEKLIB", s + 1), std::string::npos) << "a second signature";

  // The entry jumps to the first byte behind the code, which is where the
  // signature begins: vkcgexe copies only what lies before it.
  EXPECT_EQ(byte(x, 0), 0xE9u);
  EXPECT_EQ(target(x, 0), s);
  EXPECT_EQ(byte(x, 3), 0xE8u);
  const size_t dispatcher = target(x, 3);
  EXPECT_EQ(x.substr(dispatcher, kDispatcherBytes), core.substr(kCoreDispatcher, kDispatcherBytes));

  const size_t n = lib.names->size();
  EXPECT_EQ(names(x, s), *lib.names);
  for (size_t i = 0; i < n; ++i) {
    unsigned entry = word(x, 6 + 2 * i);
    EXPECT_GE(entry, dispatcher + kDispatcherBytes) << (*lib.names)[i];
    EXPECT_LT(entry, s) << (*lib.names)[i];
  }
}

INSTANTIATE_TEST_SUITE_P(Libraries, Layout,
                         ::testing::Values(Library{"ttyctl.x", &kTtyctl}, Library{"system.x", &kSystem}),
                         [](const auto& info) { return std::string(info.param.file).substr(0, 6); });

TEST(TtyctlLayout, StateWordsBeforeTheDispatcherAndAnEmptyId12) {
  const std::string x = library("ttyctl.x");
  ASSERT_GT(x.size(), 0x40u);
  // Gate at 3, 17 table words from 6, the six state words from 0x28.
  EXPECT_EQ(target(x, 3), 0x34u);
  EXPECT_EQ(byte(x, word(x, 6 + 2 * 12)), 0xC3u) << "id 12 is a bare ret";
}

TEST(SystemLayout, StorageAndMessages) {
  const std::string x = library("system.x");
  ASSERT_GT(x.size(), 0x40u);
  // 32 slots, 32 search blocks of 43 bytes, the path buffer, the suffix,
  // the FCBs and the EXEC block lie between the table and the dispatcher.
  EXPECT_GE(target(x, 3), 6u + 2 * 19 + 64 + 32 * 43 + 129 + 5 + 32 + 14);
  EXPECT_NE(x.find(std::string("/*.*\0", 5)), std::string::npos);
  EXPECT_NE(x.find("SYSTEM.FORK: not implemented\r\n$"), std::string::npos);
  EXPECT_NE(x.find("SYSTEM.RDCHK: not implemented\r\n$"), std::string::npos);
}

// A program that names ttyctl before system: vkcgexe puts the core at text
// 0x10 and the two libraries behind it in that order, with only their jump
// tables moved by where they lie.
TEST(Placement, CoreThenTtyctlThenSystemWithRelocatedTables) {
  test::TempDir dir;
  Built b = build("dosonly", dir.path());
  ASSERT_TRUE(b.ok) << b.log;
  const std::string text = b.exe.substr(32);
  size_t at = 0x10;
  for (const Library& lib :
       {Library{"vek.x", nullptr}, Library{"ttyctl.x", &kTtyctl}, Library{"system.x", &kSystem}}) {
    SCOPED_TRACE(lib.file);
    const std::string x = library(lib.file);
    const size_t code = x.find("VEKLIB");
    ASSERT_NE(code, std::string::npos);
    ASSERT_LE(at + code, text.size());
    const size_t n = lib.names ? lib.names->size() : 16;
    std::string placed = text.substr(at, code), expected = x.substr(0, code);
    for (size_t i = 0; i < n; ++i) {
      EXPECT_EQ(word(placed, 6 + 2 * i), (word(expected, 6 + 2 * i) + at) & 0xFFFF) << "entry " << i;
      placed.replace(6 + 2 * i, 2, 2, '\0');
      expected.replace(6 + 2 * i, 2, 2, '\0');
    }
    EXPECT_TRUE(placed == expected) << "the code differs from " << lib.file;
    at += code;
  }
}

}  // namespace
}  // namespace vek::systty
