// A replaced file reaches the disk before its name does: the temporary file
// is synced before the rename, the directory after it. The test binary is
// linked with --wrap for fsync and rename, so every call is recorded here.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <string>
#include <vector>

#include "runtime/core/core.h"
#include "runtime/core/replace.h"
#include "tests/harness/harness.h"

namespace {
std::vector<std::string> g_calls;
std::string inode(int fd) {
  struct stat st;
  return fstat(fd, &st) == 0 ? std::to_string(st.st_ino) : "?";
}
}  // namespace

extern "C" {
int __real_fsync(int fd);
int __real_rename(const char* from, const char* to);
int __wrap_fsync(int fd) {
  g_calls.push_back("fsync " + inode(fd));
  return __real_fsync(fd);
}
int __wrap_rename(const char* from, const char* to) {
  g_calls.push_back("rename " + std::string(to));
  return __real_rename(from, to);
}
}

namespace {

TEST(CoreReplacement, SyncsTheFileBeforeTheRenameAndTheDirectoryAfter) {
  vek::test::TempDir t;
  const std::string f = t.file("CLASSNDX");
  vek::test::write_file(f, "old");
  struct stat dir;
  ASSERT_EQ(stat(t.path().c_str(), &dir), 0);
  vek::core::Replacement r(f);
  ASSERT_EQ(vek::core::write(r.fd(), "new", 3), 3);
  const std::string file = inode(r.fd());
  g_calls.clear();
  ASSERT_TRUE(r.commit());
  EXPECT_EQ(g_calls, (std::vector<std::string>{"fsync " + file, "rename " + f,
                                               "fsync " + std::to_string(dir.st_ino)}));
  EXPECT_EQ(vek::test::read_file(f), "new");
}

}  // namespace
