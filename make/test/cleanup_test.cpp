// The target of a failed or interrupted action: removed when the action
// made or changed it, so that the next run does not take it for good.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <thread>

#include "make/test/support.h"

using namespace vek::make::test;
namespace t = vek::test;

namespace {

std::string deleting(const std::string& name) { return "VKMAKE: deleting file: " + name + "\r\n"; }

TEST(FailedTargets, WhatTheActionMadeOrChangedGoes) {
  const struct {
    const char* what;
    std::string makefile;
    const char* before;  // the target's contents before the run, or none
    std::string err;
    const char* after;  // and after it, or none
  } cases[] = {
      {"created by the redirection", "t:\n\t@./fail >t\n", nullptr,
       error(2, "command returned failure: ./fail") + deleting("t"), nullptr},
      {"appended to", "t: s\n\t@./fail >>t\n", "old\n",
       error(2, "command returned failure: ./fail") + deleting("t"), nullptr},
      {"written by a shell", "t: s\n\t@(echo half >t; exit 1)\n", "old\n",
       error(2, "command returned failure: /bin/sh") + deleting("t"), nullptr},
      {"made by an earlier action", "t:\n\t@touch t\n\t@./fail\n", nullptr,
       error(3, "command returned failure: ./fail") + deleting("t"), nullptr},
      {"untouched", "t: s\n\t@./fail\n", "old\n", error(2, "command returned failure: ./fail"), "old\n"},
      {"never made", "t:\n\t@./fail\n", nullptr, error(2, "command returned failure: ./fail"), nullptr},
      {"a failure that does not count", "t: s\n\t@-./fail >t\n", "old\n", "", "half\n"},
  };
  for (const auto& c : cases) {
    Workspace w(c.makefile);
    w.script("fail", "echo half; exit 3\n");
    if (c.before) {
      w.write("t", c.before);
      w.date("t", 10);
      w.date("s", 20);
    }
    auto r = vkmake(w);
    EXPECT_EQ(r.status, c.err.empty() ? 0 : 1) << c.what;
    EXPECT_EQ(r.err, c.err) << c.what;
    EXPECT_EQ(w.read("t"), c.after ? c.after : "<missing>") << c.what;
  }
}

TEST(FailedTargets, OnlyTheTargetWhoseActionFailed) {
  // The dependency is made, the goal's action fails: the goal's file goes,
  // the finished dependency stays. A cd in the actions does not change
  // which file is meant.
  Workspace w("all: dep\n\t@echo half >all\n\tcd sub\n\t@./fail\n\ndep:\n\t@touch dep\n");
  mkdir(w.file("sub").c_str(), 0755);
  w.script("sub/fail", "exit 1\n");
  w.write("sub/all", "another file of that name\n");
  auto r = vkmake(w);
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(r.err, error(4, "command returned failure: ./fail") + deleting("all"));
  EXPECT_FALSE(t::exists(w.file("all")));
  EXPECT_TRUE(t::exists(w.file("dep")));
  EXPECT_EQ(w.read("sub/all"), "another file of that name\n");

  // The next run does not find the goal up to date.
  r = vkmake(w);
  EXPECT_EQ(r.status, 1);
}

// vkmake in its own process group, as a shell starts a job, with standard
// error in `err`.
pid_t start_vkmake(const Workspace& w, const std::string& err) {
  pid_t pid = fork();
  if (pid == 0) {
    setpgid(0, 0);
    if (chdir(w.path().c_str()) != 0) _exit(126);
    int null = open("/dev/null", O_RDWR);
    int e = open(err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    dup2(null, 0);
    dup2(null, 1);
    dup2(e, 2);
    for (int sig : {SIGINT, SIGTERM, SIGHUP}) signal(sig, SIG_DFL);
    setenv("PATH", "/usr/bin:/bin", 1);
    unsetenv("COMSPEC");
    const std::string vkmake = t::tool("vkmake");
    execl(vkmake.c_str(), vkmake.c_str(), static_cast<char*>(nullptr));
    _exit(127);
  }
  setpgid(pid, pid);
  return pid;
}

// Waits (boundedly) until the file holds these bytes.
bool holds(const std::string& path, const std::string& bytes) {
  for (int i = 0; i < 2000; ++i) {
    if (t::read_file(path) == bytes) return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  return false;
}

TEST(FailedTargets, AnInterruptTakesTheCutTargetAlong) {
  // The action has written half of its target and waits; the signal comes
  // to vkmake alone (SIGTERM, SIGHUP) or, as from the keyboard, to the
  // whole job (SIGINT). vkmake ends the action, removes the target and ends
  // as the signal ends a program.
  const struct {
    int sig;
    bool group;
  } cases[] = {{SIGTERM, false}, {SIGHUP, false}, {SIGINT, true}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.sig);
    t::TempDir parent;
    Workspace w("t: s\n\t./slow >t\n\ttouch never\n");
    w.script("slow", "echo half\nexec sleep 60\n");
    w.write("t", "old\n");
    w.date("t", 10);
    w.date("s", 20);
    pid_t pid = start_vkmake(w, parent.file("err"));
    ASSERT_GT(pid, 0);
    ASSERT_TRUE(holds(w.file("t"), "half\n"));
    kill(c.group ? -pid : pid, c.sig);
    int status = 0;
    ASSERT_EQ(waitpid(pid, &status, 0), pid);
    EXPECT_TRUE(WIFSIGNALED(status)) << status;
    EXPECT_EQ(WTERMSIG(status), c.sig);
    EXPECT_FALSE(t::exists(w.file("t")));
    EXPECT_FALSE(t::exists(w.file("never")));
    EXPECT_EQ(t::read_file(parent.file("err")), deleting("t"));
    // The action ended with vkmake: nothing of the job is left.
    EXPECT_NE(kill(-pid, 0), 0);
  }
}

}  // namespace
