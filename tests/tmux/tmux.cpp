/*
 * Runs a command on a private tmux server and drives it by separate runs of the tmux client, which
 * find that server by a socket in a temporary directory. The constructor writes the configuration
 * and opens the session; input goes in with send-keys and the screen comes back with capture-pane.
 * The exit status takes another way: a shell around the command writes it to a file, which
 * wait_exit polls.
 */
#include "tests/tmux/tmux.h"

#include <chrono>
#include <regex>
#include <thread>

namespace vek::test {

namespace {

constexpr auto kPoll = std::chrono::milliseconds(20);

// No status line, so the pane is the whole window; a dead pane stays. The
// terminal type is one every terminfo database has.
constexpr std::string_view kConfig =
    "set -g default-terminal screen\n"
    "set -g status off\n"
    "set -g remain-on-exit on\n"
    "set -g history-limit 0\n";

}  // namespace

TmuxSession::TmuxSession(const std::vector<std::string>& argv, TmuxOptions options)
    : socket_(dir_.file("socket")), options_(std::move(options)) {
  // The file has to exist before new-session runs, because that call starts the server, which
  // reads its configuration then.
  write_file(dir_.file("tmux.conf"), kConfig);
  std::vector<std::string> args{
      "-f", dir_.file("tmux.conf"),         "new-session", "-d",
      "-x", std::to_string(options_.width), "-y",          std::to_string(options_.height)};
  if (!options_.cwd.empty()) args.insert(args.end(), {"-c", options_.cwd});
  for (const auto& [name, value] : options_.env) args.insert(args.end(), {"-e", name + "=" + value});
  // A shell between the pane and the command keeps the exit status, which
  // tmux may lose when the pane closes before the command is reaped. The
  // command's words reach it as the shell's parameters, unread.
  args.insert(args.end(), {"/bin/sh", "-c", "\"$@\"; echo $? > '" + dir_.file("status") + "'", "sh"});
  // The "sh" before these words becomes $0, so argv starts at $1 and "$@" expands to exactly argv.
  args.insert(args.end(), argv.begin(), argv.end());
  // Status 0 says only that the session was made; a command that cannot be found still counts as
  // started and leaves 127 in the status file.
  started_ = tmux(args).status == 0;
}

TmuxSession::~TmuxSession() { tmux({"kill-server"}); }

RunResult TmuxSession::tmux(std::vector<std::string> args) {
  args.insert(args.begin(), {"/usr/bin/tmux", "-u", "-S", socket_});
  RunOptions o;
  o.timeout_seconds = 10;
  RunResult r = run(args, {}, o);
  log_ += "tmux";
  // Skips the four words put in front, so an entry reads like "tmux send-keys Enter -> 0".
  for (size_t i = 4; i < args.size(); ++i) log_ += " " + args[i];
  log_ += " -> " + std::to_string(r.status) + "\n";
  return r;
}

std::string TmuxSession::display(std::string_view format) {
  std::string out = tmux({"display-message", "-p", std::string(format)}).out;
  while (!out.empty() && out.back() == '\n') out.pop_back();
  return out;
}

void TmuxSession::keys(std::initializer_list<std::string_view> names) {
  std::vector<std::string> args{"send-keys"};
  for (std::string_view n : names) args.emplace_back(n);
  tmux(args);
}

// "--" so that a text beginning with "-" is typed, not read as an option.
void TmuxSession::type(std::string_view text) { tmux({"send-keys", "-l", "--", std::string(text)}); }

std::vector<std::string> TmuxSession::rows() {
  std::string out = tmux({"capture-pane", "-p"}).out;
  std::vector<std::string> rows;
  size_t start = 0;
  while (start < out.size()) {
    size_t end = out.find('\n', start);
    if (end == std::string::npos) end = out.size();
    std::string r = out.substr(start, end - start);
    while (!r.empty() && r.back() == ' ') r.pop_back();
    rows.push_back(r);
    start = end + 1;
  }
  // Pads or cuts to the pane's height, so that row() finds an index from 0 to height - 1 even when
  // the capture came back empty.
  rows.resize(static_cast<size_t>(options_.height));
  return rows;
}

std::string TmuxSession::row(int r) { return rows().at(static_cast<size_t>(r)); }

std::string TmuxSession::screen_with_attributes() { return tmux({"capture-pane", "-p", "-e"}).out; }

Cursor TmuxSession::cursor() {
  std::string xy = display("#{cursor_x},#{cursor_y}");
  Cursor c;
  // A failed scan may have set col already, so a fresh Cursor of -1, -1 is returned instead of c.
  if (std::sscanf(xy.c_str(), "%d,%d", &c.col, &c.row) != 2) return {};
  return c;
}

bool TmuxSession::wait_for(std::string_view text) {
  auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(options_.timeout_ms);
  do {
    if (tmux({"capture-pane", "-p"}).out.find(text) != std::string::npos) return true;
    std::this_thread::sleep_for(kPoll);
  } while (std::chrono::steady_clock::now() < deadline);
  return false;
}

std::optional<int> TmuxSession::wait_exit() {
  auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(options_.timeout_ms);
  do {
    std::optional<std::string> status = read_file(dir_.file("status"));
    // The shell creates the file before echo writes to it, so the final newline is what shows the
    // number to be complete; "143" and a newline give 143, which is 128 + SIGTERM.
    if (status && !status->empty() && status->back() == '\n') return std::stoi(*status);
    std::this_thread::sleep_for(kPoll);
  } while (std::chrono::steady_clock::now() < deadline);
  return std::nullopt;
}

int TmuxSession::pid() {
  // The pane's own process is the wrapping shell, so the command is looked up as that shell's
  // first child.
  std::string shell = display("#{pane_pid}");
  if (shell.empty()) return -1;
  std::optional<std::string> children = read_file("/proc/" + shell + "/task/" + shell + "/children");
  return children && !children->empty() ? std::stoi(*children) : -1;
}

std::string joined(const std::vector<std::string>& rows) {
  std::string s;
  for (const std::string& r : rows) s += r + "\n";
  return s;
}

}  // namespace vek::test

namespace vek::test {

bool shown_with(const std::string& screen, const std::set<std::string>& numbers, const std::string& text) {
  std::smatch m;
  // Group 1 takes the whole run of adjacent sequences, so bold set by one and colours by the next
  // count together.
  if (!std::regex_search(screen, m, std::regex("((?:\033\\[[0-9;]*m)+)" + text))) return false;
  std::set<std::string> set;
  std::string sequences = m[1].str();
  // Whole runs of digits are collected, so a wanted "1" is not found in "31".
  std::regex number("[0-9]+");
  for (auto i = std::sregex_iterator(sequences.begin(), sequences.end(), number); i != std::sregex_iterator();
       ++i)
    set.insert(i->str());
  for (const std::string& n : numbers)
    if (!set.count(n)) return false;
  return true;
}

}  // namespace vek::test
