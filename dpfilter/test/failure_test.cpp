// Every message of vkdpf, with its pass and input position.
#include <fcntl.h>
#include <sys/stat.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include "dpfilter/test/programs.h"

using namespace vek::vcode;
using namespace vek::dpfilter::test;
using vek::test::RunResult;

namespace {

struct Case {
  const char* name;
  std::string input;
  std::string err;
};

TEST(Failure, BadProgramsStopPassOneWithTheirPosition) {
  const std::string h = head();                        // 11 bytes
  const std::string p1 = h + B().op(CLAB, 1).op(HDR);  // 15 bytes, inside procedure 1
  const Case cases[] = {
      {"a compiled module: its preamble CALL stands outside every procedure",
       B().op(INIT, 7, 1).op(CALL, 1).op(HALT, 0).op(DATA, 0).raw(proc(1, "")),
       "VKDPF(1): 8: illegal reference"},
      {"LDLAB outside a procedure", h + B().op(LDLAB, 3), "VKDPF(1): 14: illegal reference"},
      {"CALL after the procedure has ended", h + proc(1, "") + B().op(CALL, 1),
       "VKDPF(1): 22: illegal reference"},
      {"a label alone does not open a procedure", h + B().op(CLAB, 2).op(CALL, 1),
       "VKDPF(1): 17: illegal reference"},
      {"CALL 4096", p1 + B().op(CALL, 4096), "VKDPF(1): 18: label too big"},
      {"LDLAB 4096", p1 + B().op(LDLAB, 4096), "VKDPF(1): 18: label too big"},
      {"CREF 65535 inside a procedure", p1 + B().op(CREF, 0xFFFF), "VKDPF(1): 18: label too big"},
      {"CREF 4096 in static data", h + B().op(CREF, 4096), "VKDPF(1): 14: label too big"},
      {"CLAB 4096", h + B().op(CLAB, 4096), "VKDPF(1): 14: label too big"},
      {"the label is checked before the place of the reference", h + B().op(CALL, 4096),
       "VKDPF(1): 14: label too big"},
      {"ICALL 1024", p1 + B().op(ICALL, 1024), "VKDPF(1): 18: interface label too big"},
      {"ICALL 1024 outside a procedure", h + B().op(ICALL, 1024), "VKDPF(1): 14: interface label too big"},
      {"INIT with version 6", B().op(INIT, 6, 0), "VKDPF(1): 5: unsupported Vcode version"},
      {"a second INIT", h + B().op(INIT, 7, 1), "VKDPF(1): 16: multiple entrypoints"},
      {"a second INIT of another version", h + B().op(INIT, 8, 1), "VKDPF(1): 16: unsupported Vcode version"},
      {"end inside an operand word", p1 + B().op(NUM, 5).bytes().substr(0, 2),
       "VKDPF(1): 17: unexpected EOF"},
      {"end before the second word of INIT", B().op(INIT, 7, 0).bytes().substr(0, 3),
       "VKDPF(1): 3: unexpected EOF"},
      {"end inside a STR", h + B().str(STR, "abcde").bytes().substr(0, 5), "VKDPF(1): 16: unexpected EOF"},
      {"end inside an IPROC name", h + B().name(IPROC, 1, "vek_write").bytes().substr(0, 9),
       "VKDPF(1): 20: unexpected EOF"},
      {"end before the byte count of a PUB", h + B().name(PUB, 1, "x").bytes().substr(0, 3),
       "VKDPF(1): 14: unexpected EOF"},
      {"instruction number 89", h + B().byte(0x59), "VKDPF(1): 12: illegal opcode"},
      {"0xD9", p1 + B().byte(0xD9).word(0).word(0), "VKDPF(1): 16: illegal opcode"},
      {"0xFF", h + B().byte(0xFF), "VKDPF(1): 12: illegal opcode"},
  };
  for (const Case& c : cases) {
    RunResult r = filter(c.input);
    EXPECT_EQ(r.status, 1) << c.name;
    EXPECT_EQ(r.out, "") << c.name;
    EXPECT_EQ(r.err, c.err + "\r\n") << c.name;
  }
}

// 16384 words of list nodes at two words a node, node 0 ending the lists:
// 8191 references fit, the 8192nd does not. A label already in a list takes
// no node.
TEST(Failure, ListPoolHolds8191References) {
  auto program = [](int refs) {
    B b;
    b.raw(head());
    for (int i = 0; i < refs; ++i) {
      if (i % 4096 == 0) b.op(CLAB, static_cast<uint16_t>(i / 4096 + 1)).op(HDR);
      b.op(CALL, static_cast<uint16_t>(i % 4096));
    }
    return b.op(CALL, 7).op(END).raw(tail({})).bytes();
  };
  // Nodes: 4096 for procedure 1, 4095 for procedure 2; the repeated CALL 7
  // takes none. Neither procedure is reached.
  RunResult fits = filter(program(8191));
  EXPECT_EQ(fits.status, 0);
  EXPECT_EQ(fits.err, "");
  EXPECT_EQ(fits.out, head() + tail({}));

  RunResult full = filter(program(8191 + 1));
  EXPECT_EQ(full.status, 1);
  EXPECT_EQ(full.err, "VKDPF(1): " + std::to_string(11 + 2 * 4 + 8192 * 3) + ": out of space\r\n");
}

TEST(Failure, DirectoryOfTheTemporaryFile) {
  vek::test::TempDir tmp;
  const std::string program = head() + tail({});
  struct {
    std::string directory;
    std::string err;
  } cases[] = {
      {std::string(245, 'd'), "VKDPF(0): 0: TMP path too long"},
      {std::string(244, 'd'), "VKDPF(1): 0: could not create tmp file"},
      {tmp.file("missing"), "VKDPF(1): 0: could not create tmp file"},
  };
  for (const auto& c : cases) {
    for (bool option : {true, false}) {
      vek::test::RunOptions o;
      o.cwd = tmp.path();
      o.env["TMP"] = option ? tmp.path() : c.directory;
      std::vector<std::string> args{vek::test::tool("vkdpf")};
      if (option) args.push_back("-T" + c.directory);
      RunResult r = vek::test::run(args, program, o);
      EXPECT_EQ(r.status, 1) << c.directory.size();
      EXPECT_EQ(r.out, "");
      EXPECT_EQ(r.err, c.err + "\r\n") << c.directory.size();
    }
  }
}

// Runs vkdpf on `input` with standard output on `out`; its exit code and
// standard error.
struct Outcome {
  int status;
  std::string err;
};
Outcome run_to(const std::string& input, int out, long file_limit = -1) {
  vek::test::TempDir tmp;
  vek::test::write_file(tmp.file("in"), input);
  int in = open(tmp.file("in").c_str(), O_RDONLY);
  int err = open(tmp.file("err").c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
  int status = wait_for(start(in, out, err, tmp.path(), file_limit));
  close(in);
  close(err);
  EXPECT_FALSE(present(tmp.file("vkdpf.tmp"))) << "temporary file left behind";
  return {WIFEXITED(status) ? WEXITSTATUS(status) : -1, vek::test::read_file(tmp.file("err")).value_or("")};
}

TEST(Failure, WritesThatFallShort) {
  // Pass 1 writes the temporary file in 1024-byte blocks; with room for one
  // block the second fails, when the 2049th byte is copied.
  std::string glue(3000, '\0');
  int null = open("/dev/null", O_WRONLY);
  Outcome tmp_full = run_to(head() + glue, null, 1024);
  close(null);
  EXPECT_EQ(tmp_full.status, 1);
  EXPECT_EQ(tmp_full.err, "VKDPF(1): 2049: file write error\r\n");

  // Pass 3 writes standard output; a full device refuses the final block.
  std::string program = head() + proc(1, "") + tail({1});
  std::string err = "VKDPF(3): " + std::to_string(program.size()) + ": file write error\r\n";
  int full = open("/dev/full", O_WRONLY);
  Outcome out_full = run_to(program, full);
  close(full);
  EXPECT_EQ(out_full.status, 1);
  EXPECT_EQ(out_full.err, err);

  // A pipe that nobody reads any more is a write error too, not a silent
  // death that would leave the temporary file behind.
  int pipe_fds[2];
  ASSERT_EQ(pipe(pipe_fds), 0);
  close(pipe_fds[0]);
  Outcome broken = run_to(program, pipe_fds[1]);
  close(pipe_fds[1]);
  EXPECT_EQ(broken.status, 1);
  EXPECT_EQ(broken.err, err);
}

// Standard input that cannot be read is an error, not an empty program.
TEST(Failure, UnreadableInput) {
  vek::test::TempDir tmp;
  auto r = vek::test::run({"/bin/sh", "-c", "exec \"$0\" < \"$1\"", vek::test::tool("vkdpf"), tmp.path()}, {},
                          [&] {
                            vek::test::RunOptions o;
                            o.cwd = tmp.path();
                            return o;
                          }());
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(r.out, "");
  EXPECT_EQ(r.err, "VKDPF(1): 0: file read error\r\n");
  EXPECT_FALSE(present(tmp.file("vkdpf.tmp")));
}

// An empty TMP names no directory: the file goes to the current one.
TEST(Failure, EmptyTmpIsTheCurrentDirectory) {
  vek::test::TempDir tmp;
  const std::string program = head() + tail({});
  vek::test::RunOptions o;
  o.cwd = tmp.path();
  o.env["TMP"] = "";
  o.env["TMPDIR"] = tmp.path();
  // A directory in the way of the current directory's file shows where it
  // was meant to go.
  ASSERT_EQ(mkdir(tmp.file("vkdpf.tmp").c_str(), 0700), 0);
  RunResult r = vek::test::run({vek::test::tool("vkdpf")}, program, o);
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(r.err, "VKDPF(1): 0: could not create tmp file\r\n");
  rmdir(tmp.file("vkdpf.tmp").c_str());
  r = vek::test::run({vek::test::tool("vkdpf")}, program, o);
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.out, program);
}

}  // namespace
