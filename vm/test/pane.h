// vkx running a program in a tmux pane, its standard output going to the
// file "out", between two snapshots of the terminal modes taken by a
// shell, so that a test sees whether the terminal was given back.
#pragma once

#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "tests/harness/harness.h"
#include "tests/tmux/tmux.h"

namespace vkx_test {

class Pane {
 public:
  // program: the bytes of prog.vx; env: NAME=VALUE words (or "-u", NAME)
  // for env(1).
  explicit Pane(const std::string& program, std::vector<std::string> env = {});

  // The words the program wrote, once there are n of them (or after a
  // while).
  std::vector<int> words_written(size_t n);
  // Waits until vkx has ended and the shell has taken its second
  // snapshot: vkx's exit status, and whether the modes are as before.
  std::pair<int, bool> ended();
  // Waits until the terminal's cursor stands at c (the screen is then up
  // to date); false after a while.
  bool cursor_at(vek::test::Cursor c);
  int vkx_pid();

  vek::test::TempDir dir;
  std::unique_ptr<vek::test::TmuxSession> session;
};

}  // namespace vkx_test
