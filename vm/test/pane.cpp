/*
 * Starts a shell under tmux that runs the program in a temporary directory, and lets a test follow
 * it through files and the cursor. The shell writes before, out, status and after, then prints
 * shell-done. ended() waits for that text before reading the files, while words_written() and
 * cursor_at() poll.
 */
#include "vm/test/pane.h"

#include <chrono>
#include <thread>

#include "vm/test/program.h"

namespace vkx_test {

namespace {

constexpr auto kPoll = std::chrono::milliseconds(10);
// 500 tries 10 ms apart limit a wait to about 5 seconds of sleeping.
constexpr int kTries = 500;

}  // namespace

Pane::Pane(const std::string& program, std::vector<std::string> env) {
  vek::test::write_file(dir.file("prog.vx"), program);
  std::vector<std::string> argv{"/usr/bin/env"};
  argv.insert(argv.end(), env.begin(), env.end());
  // The tool's path after the script becomes its $0. The final sleep keeps the pane open for
  // inspection.
  argv.insert(argv.end(), {"/bin/sh", "-c",
                           "stty -g > before; \"$0\" prog.vx > out; echo $? > status; "
                           "stty -g > after; echo shell-done; sleep 30",
                           vek::test::tool("vkx")});
  vek::test::TmuxOptions o;
  o.cwd = dir.path();
  session = std::make_unique<vek::test::TmuxSession>(argv, o);
}

std::vector<int> Pane::words_written(size_t n) {
  std::vector<int> w;
  for (int i = 0; i < kTries; ++i) {
    w = words(vek::test::read_file(dir.file("out")).value_or(""));
    if (w.size() >= n) break;
    std::this_thread::sleep_for(kPoll);
  }
  return w;
}

std::pair<int, bool> Pane::ended() {
  if (!session->wait_for("shell-done")) return {-1, false};
  auto before = vek::test::read_file(dir.file("before"));
  auto after = vek::test::read_file(dir.file("after"));
  int status = std::stoi(vek::test::read_file(dir.file("status")).value_or("-1"));
  return {status, before && after && *before == *after};
}

bool Pane::cursor_at(vek::test::Cursor c) {
  for (int i = 0; i < kTries; ++i) {
    if (session->cursor() == c) return true;
    std::this_thread::sleep_for(kPoll);
  }
  return false;
}

int Pane::vkx_pid() {
  // The first child is vkx only while vkx runs; stty and sleep are children of this shell too.
  std::string sh = std::to_string(session->pid());
  auto children = vek::test::read_file("/proc/" + sh + "/task/" + sh + "/children");
  return children && !children->empty() ? std::stoi(*children) : -1;
}

}  // namespace vkx_test
