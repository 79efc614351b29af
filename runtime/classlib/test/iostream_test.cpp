/*
 * Drives the buffered stream over real files, a pipe and device files, with buffers of a few bytes
 * so that fills and flushes happen in the middle of the data. The tests follow the buffer from
 * both sides: what the caller gets back, and what has reached the file at that moment. Much of it
 * concerns the gap between the caller's position and that of the file, which seek, flush and a
 * change from reading to writing each have to settle.
 */
#include <gtest/gtest.h>

#include <fcntl.h>
#include <unistd.h>

#include <cstring>
#include <string>
#include <vector>

#include "runtime/core/core.h"
#include "tests/harness/harness.h"
#include "runtime/classlib/viostream.h"

using namespace vek;
using io::Stream;
using vek::test::escaped;
using vek::test::read_file;
using vek::test::TempDir;
using vek::test::write_file;

namespace {

// The marker tells a file that is not there from an empty one.
std::string contents(const std::string& path) { return read_file(path).value_or("<missing>"); }

// Each test gets a directory of its own and a file in it.
class Iostream : public testing::Test {
 protected:
  std::string file(std::string_view bytes) {
    write_file(path, bytes);
    return path;
  }
  TempDir t;
  // Initialised from t, so it must stay declared after it.
  std::string path = t.file("f");
};

TEST_F(Iostream, CrLfOutAlsoAtTheBufferBoundary) {
  // The text grows from 6 to 9 bytes. With sizes 1 to 5 the buffer's end falls at different
  // places, between a CR and its LF among them.
  for (size_t size = 1; size <= 5; ++size) {
    for (bool bytewise : {false, true}) {
      std::string f = path;
      Stream s;
      ASSERT_EQ(s.open(f.c_str(), size, io::kWrite | io::kCrLfOut), 0);
      std::string text = "a\nbc\n\n";
      if (bytewise) {
        for (char c : text) EXPECT_EQ(s.writec(c), c);
      } else {
        // The result counts the caller's bytes, not the added CRs.
        EXPECT_EQ(s.write(text), 6);
      }
      EXPECT_EQ(s.close(), 0);
      EXPECT_EQ(escaped(contents(f)), escaped("a\r\nbc\r\n\r\n")) << size << " " << bytewise;
    }
  }
}

TEST_F(Iostream, WritesGoOutAFullBufferAtATime) {
  std::string f = path;
  char buf[4];
  Stream s;
  ASSERT_EQ(s.open(f.c_str(), buf, sizeof buf, io::kWrite), 0);
  EXPECT_EQ(s.writes("abcd"), 4);
  EXPECT_EQ(contents(f), "");  // full, but written only when room is needed
  EXPECT_EQ(s.writec('e'), 'e');
  EXPECT_EQ(contents(f), "abcd");
  // The buffer holds 'e', so "12|" fills it and it goes out when 'x' needs room; "xy" stays behind
  // until the flush.
  EXPECT_EQ(s.writef("%D|%S", {12, "xy"}), 5);
  EXPECT_EQ(contents(f), "abcde12|");
  EXPECT_EQ(s.flush(), 0);
  EXPECT_EQ(contents(f), "abcde12|xy");
  EXPECT_EQ(s.flush(), 0);
  EXPECT_EQ(s.close(), 0);
  EXPECT_EQ(s.flags(), 0u);
  // After close the bytes are still counted as taken, but none reaches the file.
  EXPECT_EQ(s.writes("lost"), 4);
  EXPECT_EQ(s.flush(), 0);
  EXPECT_EQ(contents(f), "abcde12|xy");
  EXPECT_EQ(s.readc(), -1);
}

TEST_F(Iostream, UnterminatedTextIsRefused) {
  std::vector<char> v(40000, 'x');
  int null = core::open("/dev/null", 2);
  ASSERT_GE(null, 0);
  Stream s;
  char buf[16];
  s.attach(null, buf, sizeof buf, io::kWrite);
  // With the terminator at index 40000, a start at 40000 - n gives a text of n characters. 32766
  // is the longest one taken.
  v.push_back('\0');
  EXPECT_EQ(s.writes(v.data()), -1);
  EXPECT_EQ(s.writes(v.data() + 40000 - 32767), -1);
  EXPECT_EQ(s.writes(v.data() + 40000 - 32766), 32766);
  EXPECT_EQ(s.close(), 0);
}

TEST_F(Iostream, CrLfInAndLines) {
  std::string f = file("\r\nx");
  Stream s;
  ASSERT_EQ(s.open(f.c_str(), 2, io::kRead | io::kCrLfIn), 0);
  EXPECT_EQ(s.readc(), '\n');
  EXPECT_EQ(s.readc(), 'x');
  // Reading the last byte does not set the flag; only a read that finds nothing more does.
  EXPECT_FALSE(s.eof());
  EXPECT_EQ(s.readc(), -1);
  EXPECT_TRUE(s.eof());
  EXPECT_EQ(s.readc(), -1);

  write_file(f, "one\r\ntwo\r\r\nlonger line\nend");
  for (size_t size : {1, 3, 64}) {
    ASSERT_EQ(s.open(f.c_str(), size, io::kRead | io::kCrLfIn), 0);
    // Room for 6 characters and the terminator, so "longer line\n" comes in two pieces and only
    // the second ends in a newline.
    char line[7];
    const char* expect[] = {"one\n", "two\n", "longer", " line\n", "end", ""};
    for (const char* e : expect) {
      EXPECT_EQ(s.reads(line), static_cast<long>(std::strlen(e))) << size;
      EXPECT_STREQ(line, e) << size;
    }
    EXPECT_TRUE(s.eof());
  }
  // Without the conversion the CRs are data.
  ASSERT_EQ(s.open(f.c_str(), 5, io::kRead), 0);
  char line[16];
  EXPECT_EQ(s.reads(line), 5);
  EXPECT_STREQ(line, "one\r\n");
  char block[32];
  // The file has 26 bytes and the first line took 5, which leaves 21 of the 32 asked for.
  EXPECT_EQ(s.read(block, sizeof block), 21);
  EXPECT_EQ(std::string(block, 21), "two\r\r\nlonger line\nend");
  EXPECT_EQ(s.read(block, sizeof block), 0);
}

TEST_F(Iostream, BlockReadsDropCrs) {
  std::string f = file("a\r\nb\r\r\nc");
  Stream s;
  ASSERT_EQ(s.open(f.c_str(), 3, io::kRead | io::kCrLfIn), 0);
  char block[4];
  // Dropped CRs do not count towards the 4, so the read goes on through 7 bytes of the file and
  // several fills.
  EXPECT_EQ(s.read(block, 4), 4);
  EXPECT_EQ(std::string(block, 4), "a\nb\n");
  EXPECT_EQ(s.read(block, 4), 1);
  EXPECT_EQ(block[0], 'c');
}

TEST_F(Iostream, FlushOnAReadStreamDiscardsTheBuffer) {
  std::string f = file("abcdefgh");
  Stream s;
  ASSERT_EQ(s.open(f.c_str(), 4, io::kRead), 0);
  EXPECT_EQ(s.readc(), 'a');
  EXPECT_EQ(s.flush(), 0);
  // The first fill took "abcd"; with "bcd" thrown away, the next one starts at offset 4.
  EXPECT_EQ(s.readc(), 'e');
  EXPECT_EQ(s.close(), 0);
}

TEST_F(Iostream, OpenModes) {
  std::string f = path;
  Stream s;
  EXPECT_EQ(s.open(f.c_str(), 8, io::kCrLfIn), -1);
  EXPECT_EQ(s.open(f.c_str(), 8, 0), -1);
  EXPECT_EQ(s.open(f.c_str(), 8, io::kRead), -1);
  EXPECT_EQ(s.open(f.c_str(), 8, io::kRead | io::kWrite), -1);
  // Neither of the refused modes with kRead may have created the file.
  EXPECT_FALSE(test::exists(f));
  write_file(f, "old contents");
  // Together with kRead, kWrite keeps the old contents; alone, further down, it empties the file.
  ASSERT_EQ(s.open(f.c_str(), 8, io::kRead | io::kWrite), 0);
  EXPECT_EQ(s.readc(), 'o');
  EXPECT_EQ(s.close(), 0);
  EXPECT_EQ(contents(f), "old contents");
  ASSERT_EQ(s.open(f.c_str(), 8, io::kWrite), 0);  // truncates
  EXPECT_EQ(contents(f), "");
  EXPECT_EQ(s.close(), 0);
  EXPECT_EQ(s.open(t.path().c_str(), 8, io::kRead), -1);  // a directory
}

TEST_F(Iostream, SeekCountsFromTheCallersPosition) {
  std::string f = file("0123456789");
  Stream s;
  ASSERT_EQ(s.open(f.c_str(), 8, io::kRead), 0);
  EXPECT_EQ(s.readc(), '0');
  struct {
    uint64_t where;
    // 0 counts from the start, 1 forward from the caller's position, 2 back from the end and 3
    // back from the position.
    int how;
    int expect;  // the byte read next
  } steps[] = {
      {2, 1, '3'},  // forward, less than the unread part
      {1, 3, '3'},  // back
      {5, 1, '9'},  // forward within the buffer
      {0, 0, '0'}, {3, 2, '7'}, {0, 1, '8'}, {9, 1, -1}, {0, 0, -1},
  };
  // Each step starts where the readc before it stopped. After the first '3' the position is 4, so
  // going back 1 reads '3' again. The step of 9 from position 9 goes past the end: the seek
  // succeeds and the read finds nothing.
  for (const auto& st : steps) {
    EXPECT_EQ(s.seek(st.where, st.how), 0) << st.where << " " << st.how;
    EXPECT_EQ(s.readc(), st.expect) << st.where << " " << st.how;
  }
  // The end-of-file flag outlives the seek back to the start.
  EXPECT_TRUE(s.eof());
  EXPECT_EQ(s.seek(0, 4), -1);
  // Block reads fill again regardless of the flag.
  char b[3];
  EXPECT_EQ(s.seek(0, 0), 0);
  EXPECT_EQ(s.read(b, 3), 3);
  EXPECT_EQ(std::string(b, 3), "012");
  // readc still answers the flag, though the block read left bytes behind.
  EXPECT_EQ(s.readc(), -1);
  EXPECT_EQ(s.read(b, 1), 1);
  EXPECT_EQ(b[0], '3');
}

TEST_F(Iostream, ARefusedSeekLeavesTheFileWhereItWas) {
  Stream s;
  ASSERT_EQ(s.open(file("0123456789").c_str(), 8, io::kRead), 0);
  EXPECT_EQ(s.readc(), '0');
  // The buffer is gone, the position is that of the file, not the caller's.
  EXPECT_EQ(s.seek(5, 3), -1);
  // The first fill took 8 bytes, so the file stands at 8 while the caller was at 1; going back 5
  // from there would fall before the start.
  EXPECT_EQ(s.readc(), '8');
  EXPECT_EQ(s.seek(0xFFFF, 3), -1);
  // The fill that gave '8' also took '9', so the file is at its end once the buffer is dropped.
  EXPECT_EQ(s.readc(), -1);
}

TEST_F(Iostream, SeekAfterWritingFlushesFirst) {
  std::string f = path;
  Stream s;
  ASSERT_EQ(s.open(f.c_str(), 64, io::kWrite), 0);
  EXPECT_EQ(s.writes("hello"), 5);
  EXPECT_EQ(s.seek(0, 0), 0);
  // This replaces the 'h', which must already be in the file by now.
  EXPECT_EQ(s.writec('J'), 'J');
  EXPECT_EQ(s.seek(0, 2), 0);
  EXPECT_EQ(s.writes("!"), 1);
  EXPECT_EQ(s.close(), 0);
  EXPECT_EQ(contents(f), "Jello!");
}

TEST_F(Iostream, SwitchingBetweenReadingAndWriting) {
  std::string f = file("0123456789");
  Stream s;
  // Two readc calls leave the caller at 2 and the file at 4. The output has to replace '2' and
  // '3', and the next byte read is then '4'.
  ASSERT_EQ(s.open(f.c_str(), 4, io::kRead | io::kWrite), 0);
  EXPECT_EQ(s.readc(), '0');
  EXPECT_EQ(s.readc(), '1');
  // Output lands where reading stopped, not behind the buffered input.
  EXPECT_EQ(s.writes("ab"), 2);
  // Reading writes the waiting output first.
  EXPECT_EQ(s.readc(), '4');
  EXPECT_EQ(s.close(), 0);
  EXPECT_EQ(contents(f), "01ab456789");
}

TEST_F(Iostream, WriteErrorsKeepTheBytes) {
  if (!test::exists("/dev/full")) GTEST_SKIP() << "no /dev/full";
  Stream s;
  // On /dev/full every write fails for want of space, but the buffer takes two bytes before one is
  // tried.
  ASSERT_EQ(s.open("/dev/full", 2, io::kWrite), 0);
  EXPECT_EQ(s.writec('a'), 'a');
  EXPECT_EQ(s.writec('b'), 'b');
  EXPECT_EQ(s.writec('c'), -1);  // the flush before it failed
  EXPECT_EQ(s.write("xyz", 3), -1);
  EXPECT_EQ(s.writef("%D", {1}), -1);
  EXPECT_EQ(s.flush(), -1);
  // close reports the failure and keeps the stream open, so the waiting bytes are not dropped.
  EXPECT_EQ(s.close(), -1);
  EXPECT_NE(s.flags(), 0u);  // still open
  EXPECT_GE(s.handle(), 0);
}

TEST_F(Iostream, AttachedHandlesAndNoBuffer) {
  int fds[2];
  ASSERT_EQ(pipe(fds), 0);
  {
    Stream out;
    char buf[8];
    EXPECT_EQ(out.attach(fds[1], buf, sizeof buf, io::kWrite), 0);
    EXPECT_EQ(out.writes("through a pipe"), 14);
    EXPECT_EQ(out.flush(), 0);
  }  // an attached handle stays open
  Stream in;
  in.attach(fds[0], 5, io::kRead);
  char line[32];
  EXPECT_EQ(in.read(line, 14), 14);
  EXPECT_EQ(std::string(line, 14), "through a pipe");
  // A pipe shows its end only when no write end is open; before this, readc would wait for more.
  EXPECT_EQ(core::close(fds[1]), 0);
  EXPECT_EQ(in.readc(), -1);
  EXPECT_TRUE(in.eof());
  EXPECT_EQ(in.close(), 0);

  Stream none;
  EXPECT_EQ(none.writec('x'), -1);
  EXPECT_EQ(none.readc(), -1);
}

}  // namespace

namespace {

// A failing read looks like the end of the file to readc and reads; the
// stream remembers which of the two it was.
TEST_F(Iostream, AReadErrorIsToldFromTheEnd) {
  Stream in;
  ASSERT_EQ(in.open(file("ab").c_str(), 8, io::kRead), 0);
  EXPECT_EQ(in.readc(), 'a');
  EXPECT_EQ(in.readc(), 'b');
  EXPECT_EQ(in.readc(), -1);
  EXPECT_TRUE(in.eof());
  EXPECT_FALSE(in.failed());

  int fd = core::open(path.c_str(), 2);
  ASSERT_GE(fd, 0);
  // Reading from a write-only handle fails, which provokes the error without a damaged file.
  int wronly = ::open(path.c_str(), O_WRONLY);
  Stream bad;
  bad.attach(wronly, 8, io::kRead);
  char line[8];
  EXPECT_EQ(bad.reads(line), 0);
  EXPECT_TRUE(bad.eof());
  EXPECT_TRUE(bad.failed());
  // Attaching anew clears the remembered error.
  bad.attach(fd, 8, io::kRead);
  EXPECT_FALSE(bad.failed());
  ::close(wronly);
  core::close(fd);
}

}  // namespace
