// Runs DOS programs under DOSBox, headless, many programs per DOSBox start:
// a temporary directory is mounted as C:, a batch file there runs the
// programs one after the other with their standard output redirected to a
// file each, and their exit codes are taken from `if errorlevel` lines.
//
//   auto batch = vek::dosbox::run_batch({{exe_bytes}, {other, "arg"}});
//   ASSERT_TRUE(batch.ok()) << batch.failure;
//   EXPECT_EQ(batch.results[0].out, "hello\r\n");
//
// Tests call skip_requested() first: only VEK_NO_DOSBOX=1 turns DOSBox
// tests into skips; a missing DOSBox is a failure of run_batch.
#pragma once

#include <string>
#include <vector>

namespace vek::dosbox {

struct Program {
  std::string image;        // the file's bytes
  std::string args;         // the command tail, after the program name
  std::string input;        // standard input, redirected from a file when not empty
  std::string ext = "EXE";  // or "COM"
};

struct Result {
  bool finished = false;  // the program returned to the batch file
  std::string out;        // its standard output, byte for byte
  int status = -1;        // its exit code (0 to 255) when finished
};

struct Options {
  int timeout_seconds = 60;  // DOSBox is killed after this
};

struct Batch {
  std::vector<Result> results;  // one per program, in order
  std::string failure;          // empty when DOSBox ran every program
  bool ok() const { return failure.empty(); }
};

Batch run_batch(const std::vector<Program>& programs, const Options& options = {});

// The DOSBox executable (VEK_DOSBOX, else dosbox along PATH, /usr/bin,
// /usr/games), or empty.
std::string executable();

// True when VEK_NO_DOSBOX=1: the caller may GTEST_SKIP.
bool skip_requested();

}  // namespace vek::dosbox
