// Full-screen programs driven in tmux: a command runs in a detached
// session of its own tmux server, on a pane of a fixed size; a test sends
// it keys, waits for text to appear and reads the screen.
#pragma once

#include <initializer_list>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "tests/harness/harness.h"

namespace vek::test {

struct TmuxOptions {
  int width = 80, height = 25;
  std::string cwd;  // empty: the test's own directory
  // Set in the command's environment (tmux sets TERM itself: give another
  // TERM through env(1)).
  std::map<std::string, std::string> env;
  int timeout_ms = 5000;  // how long wait_for and wait_exit wait
};

struct Cursor {
  int col = -1, row = -1;
  bool operator==(const Cursor&) const = default;
};

class TmuxSession {
 public:
  // Starts argv (argv[0] a path; no shell reads the words) on a pane of
  // the given size. The pane stays after the command has ended.
  explicit TmuxSession(const std::vector<std::string>& argv, TmuxOptions options = {});
  ~TmuxSession();  // ends the server and whatever still runs in it
  TmuxSession(const TmuxSession&) = delete;
  TmuxSession& operator=(const TmuxSession&) = delete;

  bool started() const { return started_; }

  // Keys by tmux's names: "Up", "Escape", "Enter", "F1", "C-n", "a" ...
  void keys(std::initializer_list<std::string_view> names);
  // Text typed as it stands.
  void type(std::string_view text);

  // The screen as its rows, trailing blanks removed.
  std::vector<std::string> rows();
  // One row.
  std::string row(int r);
  // The screen with the terminal sequences of colours and attributes.
  std::string screen_with_attributes();
  Cursor cursor();

  // Waits until the screen holds text; false after the timeout. The rows
  // are compared without their trailing blanks.
  bool wait_for(std::string_view text);
  // Waits until the command has ended and returns its exit status (128 +
  // the signal number for a command ended by a signal); nothing after the
  // timeout.
  std::optional<int> wait_exit();
  // The process ID of the command while it runs, or −1.
  int pid();

  // Everything tmux was asked and answered, for failure messages.
  const std::string& log() const { return log_; }

 private:
  RunResult tmux(std::vector<std::string> args);
  std::string display(std::string_view format);

  TempDir dir_;
  std::string socket_;
  TmuxOptions options_;
  bool started_ = false;
  std::string log_;
};

// All rows of a screen joined with newlines, for readable comparisons.
std::string joined(const std::vector<std::string>& rows);

// Whether a screen captured with attributes shows text right after
// terminal sequences (SGR) that set, among others, every one of the
// numbers: shown_with(s, {"1", "33", "44"}, "Yes") for bold yellow on blue.
bool shown_with(const std::string& screen, const std::set<std::string>& numbers, const std::string& text);

}  // namespace vek::test
