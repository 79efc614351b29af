// One debugging session: the commands with gdb's names and short forms,
// breakpoints, stepping by source lines, the frames of the running
// program and the values of its names.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "debugger/console.h"
#include "debugger/engine.h"
#include "debugger/symbols.h"

namespace vek::debugger {

class Session {
 public:
  // name: the program's argument 0.
  Session(const Symbols& symbols, Console& console, std::string program, std::string name,
          std::vector<std::string> args);
  ~Session();
  Session(const Session&) = delete;
  Session& operator=(const Session&) = delete;

  // Reads and carries out commands until quit or the end of the input.
  void loop();
  // One command line; false once the session is to end.
  bool execute(std::string_view line);

  struct Frame {
    uint16_t pc = 0;  // the next instruction, or in an outer frame the return address
    uint16_t fp = 0;  // byte address; before its header has run, where it will be
    uint16_t self = 0;
    const Code* code = nullptr;
    bool entered = true;   // its HDR or MHDR has run
    bool startup = false;  // the start-up sequence that calls the module bodies
    uint16_t ret = 0, caller_fp = 0;
    bool same(const Frame& o) const {
      return fp == o.fp && startup == o.startup && (startup || (ret == o.ret && caller_fp == o.caller_fp));
    }
  };

 private:
  struct Breakpoint {
    int number;
    std::vector<uint16_t> addresses;
    std::string what;
  };
  enum class Mode { Continue, Step, Next, Finish, Stepi };
  using Words = std::vector<std::string>;

  // The commands.
  void run(const Words& args, std::string_view rest);
  void cont();
  // False when the program did not stop where the step was to end.
  bool step(Mode mode, bool quiet);
  void finish();
  void set_break(std::string_view where);
  void remove_breaks(const Words& args);
  void backtrace(const Words& args);
  void select(const Words& args, int direction);
  void print(std::string_view expr);
  void examine(std::string_view format, std::string_view expr);
  void info(const Words& args);
  void list(std::string_view where);
  void where_is(std::string_view where);
  void help();

  // The program.
  bool need_process();
  void reload();
  // Runs on; true when it stopped where `mode` asked (quiet: without
  // saying so).
  bool resume(Mode mode, bool quiet);
  void report_stop(Mode mode, const Frame& before, int breakpoint);
  std::vector<Frame> frames() const;
  Frame frame_of(uint16_t pc, uint16_t fp, uint16_t self, bool innermost) const;
  std::string describe(const Frame& f, bool with_address) const;
  void show_line(const Frame& f, bool with_address);
  const Frame* selected(std::vector<Frame>& all);

  // Names and values.
  struct Value;
  std::optional<Value> evaluate(std::string_view expr, const Frame* f, std::string* error) const;
  // In the selected frame (*f, of `all`); what goes wrong is said.
  std::optional<Value> value_of(std::string_view expr, std::vector<Frame>& all, const Frame** f);
  std::string show(const Symbol& s, const Frame* f) const;
  uint16_t storage(const Symbol& s, const Frame* f) const;

  // Where a location (FILE:LINE, LINE, PROC, *ADDR) is.
  struct Location {
    std::vector<uint16_t> addresses;
    int module = -1;
    int line = 0;
    std::string what;
  };
  std::optional<Location> locate(std::string_view where, std::string* error) const;
  int current_module() const;

  const Symbols& sym_;
  Console& con_;
  std::string program_, name_;
  std::vector<std::string> args_;
  std::unique_ptr<Inferior> inferior_;
  bool started_ = false;
  std::string fault_;  // the fault the program stopped at, if any
  uint16_t fault_at_ = 0;
  int selected_ = 0;
  std::vector<Breakpoint> breaks_;
  int next_break_ = 1;
  std::vector<uint8_t> lines_;  // 1 at every LINE instruction
  std::string last_command_;
  // What list shows next.
  int list_module_ = -1, list_next_ = 0;
  bool list_fresh_ = true;  // the next plain list centres on the stop
  std::string input_;       // run < FILE: the program's standard input
  int input_fd_ = -1;       // that file while the program runs
  int saved_stdin_ = -1;    // vkdb's own standard input
};

}  // namespace vek::debugger
