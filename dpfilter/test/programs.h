// Building linked programs for the vkdpf tests and running vkdpf on them.
#pragma once

#include <gtest/gtest.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <initializer_list>
#include <string>
#include <vector>

#include "tests/harness/harness.h"
#include "vcode/vcode.h"

namespace vek::dpfilter::test {

using vcode::Builder;
using B = vcode::Builder;

// vkdpf may fail before it reads its input; the harness's write into the
// closed pipe must then not end the test process.
inline const bool kPipesIgnored = (signal(SIGPIPE, SIG_IGN), true);

inline std::string operator+(std::string a, const Builder& b) { return a += b.bytes(); }

// INIT 7 0, JUMP 0 and the DATA 0 of the first module: how every linked
// program begins.
inline std::string head() { return B().op(vcode::INIT, 7, 0).op(vcode::JUMP, 0).op(vcode::DATA, 0); }

// A call as the compiler emits it: CALL, CLEAN, POP.
inline std::string call(uint16_t label, uint16_t args = 0) {
  return B().op(vcode::CALL, label).op(vcode::CLEAN, args).op(vcode::POP);
}

// CLAB, HDR, HINT, the body, END.
inline std::string proc(uint16_t label, const std::string& body, uint16_t hint = 0) {
  return B().op(vcode::CLAB, label).op(vcode::HDR).op(vcode::HINT, hint).raw(body).op(vcode::END);
}

// CLAB, MHDR, HINT, the body, ENDM.
inline std::string method(uint16_t label, const std::string& body, uint16_t hint = 1) {
  return B().op(vcode::CLAB, label).op(vcode::MHDR).op(vcode::HINT, hint).raw(body).op(vcode::ENDM);
}

// The linker's start-up sequence: CLAB 0, a call of every module body,
// HALT 0.
inline std::string tail(std::initializer_list<uint16_t> bodies) {
  B b;
  b.op(vcode::CLAB, 0);
  for (uint16_t l : bodies) b.raw(call(l));
  return b.op(vcode::HALT, 0);
}

inline bool present(const std::string& path) {
  struct stat st;
  return ::lstat(path.c_str(), &st) == 0;
}

// Runs vkdpf with its temporary file in a fresh directory (through TMP
// unless the options name one) and checks that the file is gone afterwards.
inline vek::test::RunResult filter(const std::string& input, std::vector<std::string> args = {},
                                   vek::test::RunOptions options = {}) {
  vek::test::TempDir tmp;
  if (!options.env.count("TMP")) options.env["TMP"] = tmp.path();
  if (options.cwd.empty()) options.cwd = tmp.path();
  args.insert(args.begin(), vek::test::tool("vkdpf"));
  vek::test::RunResult r = vek::test::run(args, input, options);
  EXPECT_FALSE(present(options.env["TMP"] + "/vkdpf.tmp")) << "temporary file left behind";
  EXPECT_FALSE(present(tmp.file("vkdpf.tmp"))) << "temporary file left behind";
  return r;
}

// Starts vkdpf on the given descriptors as standard input, output and
// error, with TMP set, a zero umask (so that the permissions it asks for
// are the ones it gets) and, when file_limit is not negative, that limit on
// the size of the files it writes.
inline pid_t start(int in, int out, int err, const std::string& tmp, long file_limit = -1) {
  std::string vkdpf = vek::test::tool("vkdpf");
  pid_t pid = fork();
  if (pid != 0) return pid;
  dup2(in, 0);
  dup2(out, 1);
  dup2(err, 2);
  if (file_limit >= 0) {
    rlimit lim{static_cast<rlim_t>(file_limit), static_cast<rlim_t>(file_limit)};
    setrlimit(RLIMIT_FSIZE, &lim);
    signal(SIGXFSZ, SIG_IGN);
  }
  umask(0);
  setenv("TMP", tmp.c_str(), 1);
  execl(vkdpf.c_str(), vkdpf.c_str(), static_cast<char*>(nullptr));
  _exit(127);
}

inline int wait_for(pid_t pid) {
  int status = 0;
  while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
  }
  return status;
}

}  // namespace vek::dpfilter::test
