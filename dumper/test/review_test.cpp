// Second-look cases: frames that a procedure releases on more than one
// path, byte strings in the summary, and input that fails to be read.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <stdlib.h>
#include <termios.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "tests/harness/harness.h"
#include "vcode/vcode.h"

namespace {

using namespace vek::vcode;

std::string crlf(const std::string& line) { return line + "\r\n"; }

TEST(DumpReview, SummaryFrames) {
  struct Case {
    const char* what;
    std::string file;
    const char* line;
  } cases[] = {
      // As the compiler writes a procedure with a local and an early
      // return: the frame is released before each jump to the end and once
      // more at the end, so in file order it falls below 0.
      {"early return",
       Builder()
           .op(INIT, 7, 1)
           .op(CLAB, 3)
           .op(HDR)
           .op(HINT, 1)
           .op(STACK, 1)
           .op(LDL, 1)
           .op(BRF, 4)
           .op(STACK, 0xFFFF)
           .op(JUMP, 2)
           .op(CLAB, 4)
           .op(STACK, 0xFFFF)
           .op(JUMP, 2)
           .op(STACK, 0xFFFF)
           .op(CLAB, 2)
           .op(END),
       "v=7 i=00046 t=00032 d=00000 s=00002 (stdin)"},
      {"released before reserved", Builder().op(INIT, 7, 1).op(HDR).op(STACK, 0xFFFD).op(STACK, 1).op(END),
       "v=7 i=00016 t=00011 d=00000 s=00000 (stdin)"},
      // Only the listing refuses a string of more than 255 bytes.
      {"long string", Builder().op(INIT, 7, 1).str(STR, std::string(300, 's')),
       "v=7 i=00311 t=00003 d=00302 s=00000 (stdin)"},
  };
  for (const Case& c : cases) {
    auto r = vek::test::run({vek::test::tool("vkdump"), "-1"}, c.file);
    EXPECT_EQ(r.out, crlf(c.line)) << c.what;
    EXPECT_EQ(r.err, "") << c.what;
    EXPECT_EQ(r.status, 0) << c.what;
  }
}

// A terminal whose other side has written `bytes` and gone away: reading
// it gives those bytes and then fails.
class FailingInput {
 public:
  explicit FailingInput(const std::string& bytes) {
    master_ = posix_openpt(O_RDWR | O_NOCTTY);
    if (master_ < 0 || grantpt(master_) != 0 || unlockpt(master_) != 0) return;
    int slave = open(ptsname(master_), O_RDWR | O_NOCTTY);
    if (slave < 0) return;
    termios t;
    tcgetattr(slave, &t);
    cfmakeraw(&t);
    tcsetattr(slave, TCSANOW, &t);
    ready_ = write(slave, bytes.data(), bytes.size()) == static_cast<ssize_t>(bytes.size());
    close(slave);
  }
  ~FailingInput() {
    if (master_ >= 0) close(master_);
  }
  bool ready() const { return ready_; }
  // Runs vkdump with options and this as its standard input.
  vek::test::RunResult dump(const char* options) const {
    const std::string script = "exec \"$0\" " + std::string(options) + " 0<&" + std::to_string(master_);
    return vek::test::run({"/bin/sh", "-c", script, vek::test::tool("vkdump")});
  }

 private:
  int master_ = -1;
  bool ready_ = false;
};

TEST(DumpReview, ReadFailureIsAnError) {
  const std::string error = "VKDUMP: 0: file read error\r\n";
  for (const char* options : {"-u", "-i", "-m"}) {
    auto r = vek::test::run(
        {"/bin/sh", "-c", std::string("exec \"$0\" ") + options + " </", vek::test::tool("vkdump")});
    EXPECT_EQ(r.out, "") << "a directory on standard input, " << options;
    EXPECT_EQ(r.err, error) << options;
    EXPECT_EQ(r.status, 1) << options;
  }

  // The bytes that did arrive are listed; no summary is made of part of a
  // file, and a count word cut short is not taken for a string size.
  const std::string file = Builder().op(INIT, 7, 1).op(NUM, 5).op(HDR);
  struct Case {
    const char* what;
    std::string input;
    const char* options;
    std::string out, err;
  } cases[] = {
      {"listing", file, "-u",
       crlf("    0  INIT        7       1") + crlf("    5  NUM         5") + crlf("    8  HDR  "),
       "VKDUMP: 9: file read error\r\n"},
      {"summary", file, "-1", "", "VKDUMP: 12: file read error\r\n"},
      {"count word", file + "\x88\x01", "-u",
       crlf("    0  INIT        7       1") + crlf("    5  NUM         5") + crlf("    8  HDR  ") +
           "    9  STR      -255",
       "VKDUMP: 11: file read error\r\n"},
      {"magic", "#!/x\n", "-m", "", "VKDUMP: 5: file read error\r\n"},
  };
  for (const Case& c : cases) {
    FailingInput in(c.input);
    ASSERT_TRUE(in.ready()) << c.what;
    auto r = in.dump(c.options);
    EXPECT_EQ(r.out, c.out) << c.what << "\n" << vek::test::escaped(r.out);
    EXPECT_EQ(r.err, c.err) << c.what;
    EXPECT_EQ(r.status, 1) << c.what;
  }
}

}  // namespace
