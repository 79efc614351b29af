// The debugger's side of the terminal: command lines from standard input
// (edited, with history, when it is a terminal and line editing was built
// in), and its answers on standard output, written before the program
// runs on so that both appear in the order they happened.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace vek::debugger {

class Console {
 public:
  Console();
  ~Console();
  Console(const Console&) = delete;
  Console& operator=(const Console&) = delete;

  // The next line without its line end, or nullopt at the end of the
  // input. From a file or a pipe the prompt and the line are written as a
  // transcript shows them.
  std::optional<std::string> read(std::string_view prompt);
  void write(std::string_view text) { out_ += text; }
  void line(std::string_view text) {
    out_ += text;
    out_ += '\n';
  }
  void flush();
  bool interactive() const { return interactive_; }

 private:
  std::string out_;
  bool terminal_ = false;     // standard input is a terminal
  int shared_group_ = 0;      // the process group it left, given the terminal back at the end
  bool interactive_ = false;  // and the line editor reads it
};

}  // namespace vek::debugger
