/*
 * Carries out the commands of an interactive debugger on one program, held in inferior_. execute
 * splits a line, finds its Row in kCommands and dispatches on its Cmd; the commands that move the
 * program on end in resume, which marks the addresses to stop at, lets the program run and reports
 * why it stopped. Nothing about the stack is cached: frames walks it from the registers at each
 * call, and selected picks the frame that selected_ names. Three members tell the state: inferior_
 * is null after a failed load, started_ is false until run, and a non-empty fault_ means the
 * program cannot go on.
 */
#include "debugger/session.h"

#include <fcntl.h>
#include <signal.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstring>

#include "debugger/values.h"

namespace vek::debugger {

namespace {

// The size of the tables with one byte per text address, lines_ and stops; a 16-bit address always
// indexes within them.
constexpr uint32_t kTop = 0x10000;
// A frame whose saved FP equals this was called by the start-up sequence, which is how frames
// knows it has reached the outermost procedure.
constexpr uint16_t kStackTop = 63488;  // SP and FP when the program starts
// Bounds the stack walk, so that a deep recursion cannot make one stop or backtrace collect frames
// without end.
constexpr int kMostFrames = 10000;
// Limits on what print shows of a vector and of a string; "..." marks what was cut.
constexpr size_t kMostElements = 32;
constexpr size_t kMostBytes = 200;
constexpr int kListLines = 10;

enum class Cmd {
  Break,
  Delete,
  Run,
  Continue,
  Step,
  Next,
  Finish,
  Stepi,
  Backtrace,
  Frame,
  Up,
  Down,
  Print,
  Examine,
  Info,
  List,
  Help,
  Quit
};

// One command as typed. A row with a null usage is still found by its name but left out of help.
struct Row {
  const char* name;
  const char* aliases;  // separated by blanks
  Cmd id;
  bool repeats;       // an empty line does it again
  const char* usage;  // for help, with `does`; none for a command another row covers
  const char* does;
};

// find_command tries full names and aliases before beginnings, so an alias can claim a beginning
// that several names share: "s" is step, although stepi begins with it too. A new name can make a
// beginning ambiguous that was unique before.
constexpr Row kCommands[] = {
    {"break", "b br brea", Cmd::Break, false, "break [FILE:]LINE | PROC | *ADDR", "stop there (b)"},
    {"delete", "d", Cmd::Delete, false, "delete [N...]", "remove breakpoints, all without N (d)"},
    {"run", "r", Cmd::Run, false, "run [ARG...] [< FILE]", "start the program from its beginning (r)"},
    {"continue", "c cont fg", Cmd::Continue, true, "continue", "go on to the next breakpoint (c)"},
    {"step", "s", Cmd::Step, true, "step [N]", "to the next line, into calls (s)"},
    {"next", "n", Cmd::Next, true, "next [N]", "to the next line, over calls (n)"},
    {"finish", "fin", Cmd::Finish, false, "finish", "until the selected frame returns (fin)"},
    {"stepi", "si", Cmd::Stepi, true, "stepi [N]", "one instruction (si)"},
    {"backtrace", "bt where", Cmd::Backtrace, false, "backtrace [N]", "the frames, innermost first (bt)"},
    {"frame", "f", Cmd::Frame, false, "frame [N]", "select frame N, or show the selected one (f)"},
    {"up", "", Cmd::Up, false, "up [N], down [N]", "select the caller, the callee"},
    {"down", "", Cmd::Down, false, nullptr, nullptr},
    {"print", "p inspect", Cmd::Print, false, "print NAME | NAME[I] | NAME::I | @NAME",
     "its value in decimal, hex and as a character; also $REG (p)"},
    {"x", "", Cmd::Examine, false, "x/N[x|d|u|s] ADDR", "N data words, or strings, from ADDR"},
    {"info", "i", Cmd::Info, false, "info locals|args|breakpoints|registers|line [LOCATION]", "(i)"},
    {"list", "l", Cmd::List, true, "list [[FILE:]LINE | PROC]", "the source around a line (l)"},
    {"help", "h", Cmd::Help, false, "help", "this list (h)"},
    {"quit", "q exit", Cmd::Quit, false, "quit", "leave vkdb (q)"},
};

// Strips blanks and tabs at both ends; the result is a view into the caller's text, which must
// outlive it.
std::string_view trim(std::string_view s) {
  while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.remove_prefix(1);
  while (!s.empty() && (s.back() == ' ' || s.back() == '\t')) s.remove_suffix(1);
  return s;
}

// Words separated by blanks; a double quote groups blanks into a word.
std::vector<std::string> split(std::string_view s) {
  // The quotes themselves are dropped: a "b c" d gives the words a, b c and d. A quote also opens
  // a word, so "" gives an empty one, and a quote left open takes in the rest of the line.
  std::vector<std::string> out;
  std::string word;
  bool in_word = false, quoted = false;
  for (char c : s) {
    if (c == '"') {
      quoted = !quoted;
      in_word = true;
    } else if ((c == ' ' || c == '\t') && !quoted) {
      if (in_word) out.push_back(word);
      word.clear();
      in_word = false;
    } else {
      word += c;
      in_word = true;
    }
  }
  if (in_word) out.push_back(word);
  return out;
}

// A command by its name, an alias or a unique beginning of its name;
// *error says why there is none.
const Row* find_command(std::string_view word, std::string* error) {
  // An exact match must win over a beginning, or "step" would be ambiguous with "stepi".
  for (const Row& r : kCommands) {
    if (word == r.name) return &r;
    for (const std::string& a : split(r.aliases))
      if (word == a) return &r;
  }
  // Without an exact match, "ba" finds backtrace alone, while "st" fits step and stepi and is
  // refused with both names listed.
  std::vector<const Row*> found;
  for (const Row& r : kCommands)
    if (std::string_view(r.name).starts_with(word)) found.push_back(&r);
  if (found.size() == 1) return found.front();
  if (found.empty()) {
    *error = "Undefined command: \"" + std::string(word) + "\".  Try \"help\".";
  } else {
    *error = "Ambiguous command \"" + std::string(word) + "\":";
    for (size_t i = 0; i < found.size(); ++i) *error += (i ? ", " : " ") + std::string(found[i]->name);
    *error += ".";
  }
  return nullptr;
}

// The repeat count of a command: 1 when none is given, and 0, which no valid count can be, after
// setting *error.
int count_argument(const std::vector<std::string>& args, std::string* error) {
  if (args.empty()) return 1;
  long n = 0;
  if (!parse_number(args[0], &n) || n < 1) {
    *error = "Invalid number \"" + args[0] + "\".";
    return 0;
  }
  // The cap keeps the value within int.
  return static_cast<int>(std::min(n, 1000000L));
}

bool is_name(std::string_view s) {
  // The casts are needed because isalpha and isalnum are undefined for negative char values.
  if (s.empty() || !(std::isalpha(static_cast<unsigned char>(s[0])) || s[0] == '_')) return false;
  for (char c : s)
    if (!(std::isalnum(static_cast<unsigned char>(c)) || c == '_')) return false;
  return true;
}

// Ctrl-C while the program runs stops it before its next instruction.
volatile sig_atomic_t interrupted = 0;
// The stop table of the run in progress, null at other times. It is volatile as a pointer because
// the signal handler reads it.
uint8_t* volatile interrupt_stops = nullptr;

// Marks every address as a stop, so the program halts wherever it goes next and the stop test in
// resume sees interrupted. Both steps are plain stores, since little else is allowed in a signal
// handler.
void interrupt(int) {
  interrupted = 1;
  if (uint8_t* s = interrupt_stops)
    for (uint32_t a = 0; a < kTop; ++a) s[a] = 1;
}

}  // namespace

// A value as print shows it: a word, or the address of a variable's
// storage with what it holds.
struct Session::Value {
  // The expression as typed without outer blanks, printed before the equals sign.
  std::string label;
  uint16_t word = 0;
  bool address = false;          // @NAME: word is an address
  std::optional<Symbol> symbol;  // NAME alone: shown by its shape
};

Session::Session(const Symbols& symbols, Console& console, std::string program, std::string name,
                 std::vector<std::string> args)
    : sym_(symbols),
      con_(console),
      program_(std::move(program)),
      name_(std::move(name)),
      args_(std::move(args)),
      lines_(kTop, 0) {
  // Marks the addresses of LINE instructions, the places where a source line begins. The table
  // depends on the program text alone, so reload leaves it as it is.
  for (const Module& m : sym_.program().modules)
    for (const Code& c : m.procedures)
      for (const LineMark& l : c.lines) lines_[l.address] = 1;
  // A copy of the debugger's own standard input, numbered 3 or above. resume puts it back after a
  // run that had descriptor 0 redirected to a file.
  saved_stdin_ = ::fcntl(0, F_DUPFD_CLOEXEC, 3);
  // The program is loaded at once, before any run, so that print and x can already read its
  // globals.
  reload();
}

Session::~Session() {
  if (input_fd_ >= 0) ::close(input_fd_);
  inferior_.reset();
  if (saved_stdin_ >= 0) ::close(saved_stdin_);
}

// Ends when the console has no more lines or when execute returns false, which quit alone does.
void Session::loop() {
  while (auto line = con_.read("(vkdb) "))
    if (!execute(*line)) break;
  con_.flush();
}

bool Session::execute(std::string_view text) {
  std::string_view line = trim(text);
  if (line.empty()) {
    // last_command_ is empty at the start, after an unknown command and after one that does not
    // repeat; an empty line then does nothing.
    if (last_command_.empty()) return true;
    line = last_command_;
  }
  if (line.front() == '#') return true;  // a comment in a command file
  // The slash ends the word too, so "x/4s name" becomes the command "x" with the rest "/4s name".
  size_t end = line.find_first_of(" \t/");
  std::string word(line.substr(0, end));
  std::string_view rest = end == std::string_view::npos ? std::string_view() : trim(line.substr(end));
  std::string error;
  const Row* row = find_command(word, &error);
  if (!row) {
    con_.line(error);
    last_command_.clear();
    return true;
  }
  last_command_ = row->repeats ? std::string(line) : std::string();
  Words args = split(rest);
  switch (row->id) {
    case Cmd::Break: set_break(rest); break;
    case Cmd::Delete: remove_breaks(args); break;
    case Cmd::Run: run(args, rest); break;
    case Cmd::Continue: cont(); break;
    case Cmd::Step:
    case Cmd::Next:
    case Cmd::Stepi: {
      int n = count_argument(args, &error);
      if (n == 0) {
        con_.line(error);
        break;
      }
      Mode mode = row->id == Cmd::Step ? Mode::Step : row->id == Cmd::Next ? Mode::Next : Mode::Stepi;
      // Each step but the last stops silently; a breakpoint, a fault or
      // the end of the run ends the count.
      for (int i = 0; i < n; ++i)
        if (!step(mode, i + 1 < n)) break;
      break;
    }
    case Cmd::Finish: finish(); break;
    case Cmd::Backtrace: backtrace(args); break;
    case Cmd::Frame: select(args, 0); break;
    case Cmd::Up: select(args, 1); break;
    case Cmd::Down: select(args, -1); break;
    case Cmd::Print: print(rest); break;
    case Cmd::Examine: {
      // x/FMT ADDR: the format runs to the first blank.
      std::string_view format, address = rest;
      if (rest.starts_with("/")) {
        // Without a blank, find_first_of gives npos and min turns it into the length, leaving the
        // address empty. For "/4s name" the blank is at 3, the format is "4s" and the address
        // "name".
        size_t blank = std::min(rest.size(), rest.find_first_of(" \t"));
        format = rest.substr(1, blank - 1);
        address = trim(rest.substr(blank));
      }
      examine(format, address);
      break;
    }
    case Cmd::Info: info(args); break;
    case Cmd::List: list(rest); break;
    case Cmd::Help: help(); break;
    case Cmd::Quit: return false;
  }
  // After a list with a place, an empty line repeats the bare command, which goes on below the
  // lines just shown instead of showing them again.
  if (row->id == Cmd::List && !rest.empty()) last_command_ = "list";
  return true;
}

// ---- the program ----

void Session::reload() {
  if (input_fd_ >= 0) ::close(input_fd_);  // before the old run closes what it left open
  input_fd_ = -1;
  // The old program must be gone before the new one is made; assigning the new one directly would
  // have both alive for a moment.
  inferior_.reset();
  inferior_ = std::make_unique<Inferior>();
  // The program's name comes first in the argument list, the words given to run after it.
  std::vector<std::string> argv{name_};
  argv.insert(argv.end(), args_.begin(), args_.end());
  Outcome o = inferior_->load(program_, argv);
  started_ = false;
  fault_.clear();
  selected_ = 0;
  list_fresh_ = true;
  // After a failed load fault_ keeps the reason and inferior_ is null, which the other methods
  // test before touching the program. Breakpoints are not cleared here: they hold text addresses
  // and serve the next run as well.
  if (o.kind == Outcome::Faulted) {
    fault_ = o.message;
    inferior_.reset();
  }
}

// The guard for commands that move the program on. After an exit or a failed load started_ is
// false and the first message applies; after a fault the program can still be looked at, but not
// continued.
bool Session::need_process() {
  if (!started_) {
    con_.line("The program is not being run.");
    return false;
  }
  if (!fault_.empty()) {
    con_.line("The program stopped at a fault and cannot go on; \"run\" starts it again.");
    return false;
  }
  return true;
}

void Session::run(const Words& args, std::string_view rest) {
  // A bare run keeps the arguments and the input file of the run before; any argument replaces
  // both. "run a b < in" and "run a b <in" both give the arguments a and b and the input in, while
  // a "<" with nothing after it is passed on as an argument.
  if (!rest.empty()) {
    Words kept;
    input_.clear();
    for (size_t i = 0; i < args.size(); ++i) {
      if (args[i] == "<" && i + 1 < args.size()) {
        input_ = args[++i];
      } else if (args[i].starts_with("<") && args[i].size() > 1) {
        input_ = args[i].substr(1);
      } else {
        kept.push_back(args[i]);
      }
    }
    args_ = std::move(kept);
  }
  // The file is opened after this, since reload closes input_fd_. If opening fails, started_ is
  // still false and the program counts as not run.
  reload();
  if (!inferior_) {
    con_.line("VKX core fault: " + fault_);
    return;
  }
  // The program reads the file from its start once per run.
  if (!input_.empty() && (input_fd_ = ::open(input_.c_str(), O_RDONLY | O_CLOEXEC)) < 0) {
    con_.line("Cannot read " + input_ + ": " + std::strerror(errno));
    return;
  }
  std::string shown = "Starting program: " + name_;
  for (const auto& a : args_) shown += " " + a;
  con_.line(shown);
  started_ = true;
  // A breakpoint at the very first instruction stops before it runs.
  for (const Breakpoint& b : breaks_)
    if (std::find(b.addresses.begin(), b.addresses.end(), inferior_->registers().ip) != b.addresses.end()) {
      // The empty frame stands in for the state before the stop; report_stop returns for a
      // breakpoint before it looks at it.
      report_stop(Mode::Continue, Frame{}, b.number);
      return;
    }
  resume(Mode::Continue, false);
}

void Session::cont() {
  if (need_process()) resume(Mode::Continue, false);
}

bool Session::step(Mode mode, bool quiet) { return need_process() && resume(mode, quiet); }

void Session::finish() {
  if (!need_process()) return;
  std::vector<Frame> all = frames();
  const Frame* f = selected(all);
  if (!f) return;
  size_t k = static_cast<size_t>(f - all.data());
  // The caller must be a frame with a procedure of its own; returning into the start-up sequence
  // is not offered as a stop.
  if (k + 1 >= all.size() || all[k + 1].startup) {
    con_.line("\"finish\" not meaningful in the outermost frame.");
    return;
  }
  con_.line("Run till exit from #" + std::to_string(k) + "  " + describe(*f, k > 0));
  resume(Mode::Finish, false);
}

// Runs the program on with the stops that `mode` needs and reports why
// it stopped.
bool Session::resume(Mode mode, bool quiet) {
  std::vector<Frame> start = frames();
  const Frame* from = selected(start);
  // The step is measured from the selected frame, not always the innermost: after "up", next works
  // on the caller. chain holds that frame and all its callers, so depth 1 of 4 frames leaves 3 in
  // it.
  Frame before = from ? *from : Frame{};
  size_t depth = from ? static_cast<size_t>(from - start.data()) : 0;
  std::vector<Frame> chain(start.begin() + static_cast<std::ptrdiff_t>(depth), start.end());
  Place here = sym_.place(before.pc);
  const int start_line = here.line;
  Frame finish_to;
  if (mode == Mode::Finish && depth + 1 < start.size()) finish_to = start[depth + 1];

  // Each mode marks the addresses where it might stop; the function stop below then decides at
  // such an address whether to go on.
  std::vector<uint8_t> stops(kTop, 0);
  if (mode == Mode::Stepi) std::fill(stops.begin(), stops.end(), 1);
  if (mode == Mode::Step || mode == Mode::Next) stops = lines_;
  // A step from a place without lines goes on until its frame returns.
  bool no_lines = !before.code || before.code->lines.empty();
  // mode can change to Finish just below, but the report must remain that of a step, without the
  // "Value returned" line.
  Mode shown = mode;  // how the stop is reported
  if ((mode == Mode::Step || mode == Mode::Next) && no_lines && depth + 1 < start.size()) {
    mode = Mode::Finish;
    finish_to = start[depth + 1];
    con_.line("Single stepping until exit from " + sym_.name(before.code) +
              ", which has no line information.");
  }
  if (mode == Mode::Finish) stops[finish_to.pc] = 1;
  // Added in every mode, so a breakpoint also ends a step, a next over a call or a finish.
  for (const Breakpoint& b : breaks_)
    for (uint16_t a : b.addresses) stops[a] = 1;

  int hit = 0;
  auto stop = [&](const Registers& r) {
    // Tested first: after Ctrl-C every address is marked, and the tests of the mode could say to
    // go on.
    if (interrupted) return true;
    // A breakpoint goes before the mode, so a step that lands on one is reported as that
    // breakpoint and ends a count.
    for (const Breakpoint& b : breaks_)
      if (std::find(b.addresses.begin(), b.addresses.end(), r.ip) != b.addresses.end()) {
        hit = b.number;
        return true;
      }
    switch (mode) {
      case Mode::Continue: return false;
      case Mode::Stepi: return true;
      // The return address alone is not enough: in a recursion an inner call returns to the same
      // address with a lower FP.
      case Mode::Finish: return r.ip == finish_to.pc && r.fp == finish_to.fp;
      case Mode::Step:
        // A stop needs the beginning of a line and a change of frame, procedure or line. A loop
        // within one line runs on, while a recursive call from that line stops, as its FP differs.
        if (!lines_[r.ip]) return false;
        return r.fp != before.fp || sym_.place(r.ip).code != before.code ||
               sym_.place(r.ip).line != start_line;
      case Mode::Next: {
        if (!lines_[r.ip]) return false;
        // Deeper than the stepping frame, which is still there: in a call
        // it made (the frame walk below would say so too, more slowly).
        const Frame& stepping = chain.front();
        // The stack grows downward, so a lower FP is a deeper frame. The stepping frame is still
        // there if its return address and its saved FP, stored halved, are unchanged in memory.
        // The call is then run over, unless the stepping frame has no lines of its own to wait
        // for.
        if (r.fp < stepping.fp && stepping.entered && !stepping.startup &&
            inferior_->word(static_cast<uint16_t>(stepping.fp + 2)) == stepping.ret &&
            static_cast<uint16_t>(inferior_->word(stepping.fp) << 1) == stepping.caller_fp)
          return !stepping.code || stepping.code->lines.empty();
        // The innermost frame of those the step began in decides: the
        // stepping frame itself at another line, a caller it returned
        // to, or one without lines that called into this code.
        std::vector<Frame> now = frames();
        for (size_t i = 0; i < now.size(); ++i) {
          auto known =
              std::find_if(chain.begin(), chain.end(), [&](const Frame& f) { return f.same(now[i]); });
          if (known == chain.end()) continue;
          // The nearest known frame is not the innermost, so this code was called from it; it is
          // run over unless that frame is start-up code or has no lines.
          if (i > 0) return now[i].startup || !now[i].code || now[i].code->lines.empty();
          // Innermost and known but not the first in chain: the stepping frame has returned to
          // this caller, and its next line is a stop.
          if (known != chain.begin()) return true;
          return sym_.place(r.ip).line != start_line;
        }
        // None of the frames the step began in is left, so there is nothing to wait for.
        return true;
      }
    }
    return false;
  };

  // Held output must go out before the program writes its own, or the two would appear out of
  // order.
  con_.flush();
  // A duplicated descriptor shares its file position, so after a stop the program goes on reading
  // where it left off.
  if (input_fd_ >= 0) ::dup2(input_fd_, 0);
  // Cleared before the handler is installed, so an interrupt from an earlier run does not count;
  // the table must be complete before its address is given to the handler.
  interrupted = 0;
  interrupt_stops = stops.data();
  struct sigaction on_interrupt {
  }, before_run{};
  on_interrupt.sa_handler = interrupt;
  sigemptyset(&on_interrupt.sa_mask);
  ::sigaction(SIGINT, &on_interrupt, &before_run);
  Outcome o = inferior_->resume(stops.data(), stop);
  ::sigaction(SIGINT, &before_run, nullptr);
  // Cleared after the old handler is back, because stops goes away when this method returns.
  interrupt_stops = nullptr;
  // The debugger gets its own standard input back before the next command.
  if (input_fd_ >= 0 && saved_stdin_ >= 0) ::dup2(saved_stdin_, 0);
  // A new stop selects the innermost frame and makes a bare list start from the new place.
  selected_ = 0;
  list_fresh_ = true;
  switch (o.kind) {
    case Outcome::Stopped:
      if (interrupted) {
        con_.line("Program interrupted.");
        std::vector<Frame> now = frames();
        if (!now.empty()) show_line(now.front(), !lines_[now.front().pc]);
        return false;
      }
      // true lets execute go on with its count; an inner step of "step 3" comes through here
      // without a report.
      if (quiet && !hit) return true;
      report_stop(shown, before, hit);
      return !hit;
    case Outcome::Exited:
      con_.line(o.status == 0 ? "Program exited normally."
                              : "Program exited with code " + std::to_string(o.status) + ".");
      // The program is loaded afresh, which ends the run but leaves the globals readable with
      // their initial values.
      reload();
      return false;
    case Outcome::Faulted: {
      // Both must be set before frames is called, since it takes the innermost address from
      // fault_at_ once fault_ is not empty.
      fault_ = o.message;
      fault_at_ = o.at;
      con_.line("VKX core fault: " + fault_);
      std::vector<Frame> now = frames();
      if (!now.empty()) show_line(now.front(), true);
      return false;
    }
  }
  return false;
}

void Session::report_stop(Mode mode, const Frame& before, int breakpoint) {
  std::vector<Frame> now = frames();
  if (now.empty()) return;
  const Frame& f = now.front();
  if (breakpoint) {
    con_.write("Breakpoint " + std::to_string(breakpoint) + ", ");
    show_line(f, false);
    return;
  }
  // The address is shown because a return usually lands in the middle of a line; the result is the
  // one left in RR.
  if (mode == Mode::Finish) {
    show_line(f, true);
    con_.line("Value returned is " + word_text(inferior_->registers().rr));
    return;
  }
  // A stop in the same frame prints the source line alone; the full description appears only when
  // the procedure or the FP has changed.
  bool moved = f.code != before.code || f.fp != before.fp;
  if (moved) {
    show_line(f, !lines_[f.pc]);
    return;
  }
  Place p = sym_.place(f.pc);
  if (!p.line) {
    con_.line(describe(f, true));
    return;
  }
  const SourceInfo* src = sym_.source(p.module);
  auto text = src ? src->line(p.line) : std::nullopt;
  // An address before the line number tells that the program stands inside the line, not at its
  // beginning.
  con_.line((lines_[f.pc] ? "" : hex(f.pc) + "\t") + std::to_string(p.line) + "\t" +
            std::string(text.value_or("")));
}

// "fact (n=5) at rec.vek:7", "0x008b in fact (n=4) at rec.vek:8",
// "0x0123 in ?? ()".
std::string Session::describe(const Frame& f, bool with_address) const {
  Place p = sym_.place(f.pc);
  std::string s = with_address ? hex(f.pc) + " in " : "";
  s += (f.startup ? "(start-up)" : sym_.name(f.code)) + " (";
  bool first = true;
  for (const Symbol& a : sym_.arguments(f.code)) {
    // Arguments are read from the frame's storage at this moment and shown as signed words, so one
    // assigned to since the call shows its new value.
    s += (first ? "" : ", ") + a.name + "=" +
         std::to_string(static_cast<int16_t>(inferior_->word(storage(a, &f))));
    first = false;
  }
  s += ")";
  std::string file = sym_.file(p.module);
  if (p.line)
    s += file.empty() ? " at line " + std::to_string(p.line) : " at " + file + ":" + std::to_string(p.line);
  return s;
}

// The frame's description and its source line.
void Session::show_line(const Frame& f, bool with_address) {
  Place p = sym_.place(f.pc);
  // Without a line number the address is the one clue to the place, so it is shown even if the
  // caller did not ask.
  con_.line(describe(f, with_address || !p.line));
  const SourceInfo* src = sym_.source(p.module);
  if (!src || !p.line) return;
  if (auto text = src->line(p.line)) con_.line(std::to_string(p.line) + "\t" + std::string(*text));
}

// Builds one frame from its address and FP. In an entered frame the word at FP is the caller's FP
// halved and the word at FP + 2 is the return address. For start-up or unknown code neither is
// read, and the walk in frames ends there.
Session::Frame Session::frame_of(uint16_t pc, uint16_t fp, uint16_t self, bool innermost) const {
  const Program& prog = sym_.program();
  Frame f;
  f.pc = pc;
  f.fp = fp;
  f.self = self;
  f.startup = prog.in_startup(pc);
  f.code = f.startup ? nullptr : prog.code_at(pc);
  if (f.startup || !f.code) return f;
  Registers r = inferior_->registers();
  if (innermost && pc == f.code->entry) {
    // Called, its header not yet run: the return address is on top.
    f.entered = false;
    // Gives the FP the header will set, so the layout matches that of an entered frame. With SP
    // 62000 the FP becomes 61998, the return address is at 62000 and a method's receiver at 62002.
    f.fp = static_cast<uint16_t>(r.sp - 2);
    f.ret = inferior_->word(r.sp);
    f.caller_fp = r.fp;
    if (f.code->method) f.self = inferior_->word(static_cast<uint16_t>(r.sp + 2));
    return f;
  }
  f.ret = inferior_->word(static_cast<uint16_t>(f.fp + 2));
  f.caller_fp = static_cast<uint16_t>(inferior_->word(f.fp) << 1);
  return f;
}

// The innermost frame first, each caller after it, and the start-up sequence last when the walk
// gets there. Empty when no run is going on; otherwise there is at least one frame.
std::vector<Session::Frame> Session::frames() const {
  std::vector<Frame> out;
  if (!inferior_ || !started_) return out;
  Registers r = inferior_->registers();
  uint16_t pc = fault_.empty() ? r.ip : fault_at_;
  Frame f = frame_of(pc, r.fp, r.self, true);
  for (;;) {
    out.push_back(f);
    if (f.startup || !f.code || out.size() >= kMostFrames) break;
    // The caller: its FP lies above, and a method's frame keeps the
    // caller's SELF below its own FP.
    uint16_t caller_self = f.self;
    // Before its header has run, a method has not yet saved the caller's SELF, so that value is
    // still in the register. A plain procedure has the same SELF as its caller.
    if (f.code->method) caller_self = f.entered ? inferior_->word(static_cast<uint16_t>(f.fp - 2)) : r.self;
    // Callers lie higher on the stack, so FP must rise at each step. A damaged frame thus ends the
    // walk instead of sending it in a circle.
    if (f.caller_fp <= f.fp || f.caller_fp > kStackTop) break;
    uint16_t fp = f.caller_fp;
    if (fp == kStackTop) {
      Frame top;
      top.pc = f.ret;
      top.fp = fp;
      top.startup = true;
      out.push_back(top);
      break;
    }
    f = frame_of(f.ret, fp, caller_self, false);
  }
  return out;
}

// The result points into all, so the caller must keep that vector unchanged while using it.
const Session::Frame* Session::selected(std::vector<Frame>& all) {
  if (all.empty()) return nullptr;
  // The start-up frame at the end cannot be selected unless it is the only one. selected_ is
  // brought back into range here: with 4 frames, the last of them start-up, the highest is 2.
  size_t shown = all.size() - (all.back().startup && all.size() > 1 ? 1 : 0);
  if (selected_ >= static_cast<int>(shown)) selected_ = static_cast<int>(shown) - 1;
  return &all[static_cast<size_t>(selected_)];
}

// ---- breakpoints and places ----

int Session::current_module() const {
  // A line number without a file refers to the module of the selected frame if that module has
  // lines, otherwise to the default module.
  if (inferior_ && started_) {
    std::vector<Frame> all = frames();
    if (!all.empty()) {
      size_t k = std::min(static_cast<size_t>(selected_), all.size() - 1);
      int m = sym_.place(all[k].pc).module;
      if (m >= 0 && sym_.program().modules[static_cast<size_t>(m)].has_lines) return m;
    }
  }
  return sym_.default_module();
}

// Resolves the three ways to write a place, tried in this order: *ADDR, [FILE:]LINE, and the name
// of a procedure. Returns nullopt with *error set when none fits.
std::optional<Session::Location> Session::locate(std::string_view where, std::string* error) const {
  Location loc;
  if (where.starts_with("*")) {
    long a = 0;
    if (!parse_number(trim(where.substr(1)), &a) || a < 0 || a > 0xFFFF) {
      *error = "Invalid address \"" + std::string(where.substr(1)) + "\".";
      return std::nullopt;
    }
    loc.addresses = {static_cast<uint16_t>(a)};
    Place p = sym_.place(static_cast<uint16_t>(a));
    loc.module = p.module;
    loc.line = p.line;
    loc.what = sym_.name(p.code);
    return loc;
  }
  // The last colon separates the line, so the file part may contain colons itself.
  size_t colon = where.rfind(':');
  std::string_view file, number = where;
  if (colon != std::string_view::npos) {
    file = where.substr(0, colon);
    number = where.substr(colon + 1);
  }
  long n = 0;
  if (parse_number(number, &n)) {
    loc.module = file.empty() ? current_module() : sym_.module_of_file(file);
    if (loc.module < 0) {
      *error = file.empty() ? "No line information in the program."
                            : "No source file named " + std::string(file) + ".";
      return std::nullopt;
    }
    loc.line = static_cast<int>(n);
    // loc.line is handed over by pointer and may come back changed, so the message below quotes n,
    // the number as typed.
    loc.addresses = sym_.line_addresses(loc.module, &loc.line);
    if (loc.addresses.empty()) {
      std::string f = sym_.file(loc.module);
      *error = "No line " + std::to_string(n) + (f.empty() ? "" : " in file \"" + f + "\"") + ".";
      return std::nullopt;
    }
    return loc;
  }
  // The whole text is looked up here, not the part after a colon.
  std::vector<const Code*> found = sym_.find_procedures(where);
  if (found.empty()) {
    *error = "Function \"" + std::string(where) + "\" not defined.";
    return std::nullopt;
  }
  // One name can belong to several procedures; each gets an address, and the line and module
  // reported are those of the first.
  for (const Code* c : found) loc.addresses.push_back(sym_.stop_address(c));
  Place p = sym_.place(loc.addresses.front());
  loc.module = p.module;
  loc.line = p.line;
  loc.what = sym_.name(found.front());
  return loc;
}

void Session::set_break(std::string_view where) {
  std::string error;
  std::optional<Location> loc;
  // Without a place the breakpoint goes to the address where the selected frame stands.
  if (where.empty()) {
    std::vector<Frame> all = frames();
    const Frame* f = selected(all);
    if (!f) {
      con_.line("No default breakpoint location now selected.");
      return;
    }
    Place p = sym_.place(f->pc);
    loc = Location{{f->pc}, p.module, p.line, sym_.name(f->code)};
  } else {
    loc = locate(where, &error);
  }
  if (!loc) {
    con_.line(error);
    return;
  }
  // Numbers go on rising after a delete, so a number from an earlier report does not come to mean
  // another breakpoint.
  Breakpoint b{next_break_++, loc->addresses, {}};
  std::string file = sym_.file(loc->module);
  std::string at = loc->line == 0 ? ""
                   : file.empty() ? "line " + std::to_string(loc->line)
                                  : "file " + file + ", line " + std::to_string(loc->line);
  // Several addresses share one number: a hit at any of them reports it, and deleting it removes
  // them all.
  if (loc->addresses.size() > 1) {
    b.what = loc->what;
    con_.line("Breakpoint " + std::to_string(b.number) + " at " + hex(loc->addresses.front()) + ": " +
              loc->what + ". (" + std::to_string(loc->addresses.size()) + " locations)");
  } else {
    Place p = sym_.place(loc->addresses.front());
    b.what = sym_.name(p.code) + (at.empty() ? ""
                                             : " at " + (file.empty() ? "line " + std::to_string(p.line)
                                                                      : file + ":" + std::to_string(p.line)));
    con_.line("Breakpoint " + std::to_string(b.number) + " at " + hex(loc->addresses.front()) +
              (at.empty() ? "." : ": " + at + "."));
  }
  breaks_.push_back(std::move(b));
}

void Session::remove_breaks(const Words& args) {
  if (args.empty()) {
    breaks_.clear();
    return;
  }
  for (const std::string& a : args) {
    long n = 0;
    auto at =
        std::find_if(breaks_.begin(), breaks_.end(), [&](const Breakpoint& b) { return b.number == n; });
    // The number must be parsed before the search, which reads n through its capture. Text that is
    // no number ends the test early and gets the same message as an unknown number.
    if (!parse_number(a, &n) || (at = std::find_if(breaks_.begin(), breaks_.end(), [&](const Breakpoint& b) {
                                   return b.number == n;
                                 })) == breaks_.end()) {
      con_.line("No breakpoint number " + a + ".");
      continue;
    }
    breaks_.erase(at);
  }
}

// ---- frames ----

void Session::backtrace(const Words& args) {
  if (!inferior_ || !started_) {
    con_.line("No stack.");
    return;
  }
  std::string error;
  // No argument means no limit. A valid count is at least 1, so 0 stands for the error.
  size_t most = args.empty() ? SIZE_MAX : static_cast<size_t>(count_argument(args, &error));
  if (most == 0) {
    con_.line(error);
    return;
  }
  std::vector<Frame> all = frames();
  size_t shown = 0;
  for (size_t k = 0; k < all.size(); ++k) {
    // The start-up frame is left out unless it is the only one there is.
    if (all[k].startup && k > 0) break;
    // Tested before printing, so the note appears only when a further frame really exists.
    if (shown == most) {
      con_.line("(More stack frames follow...)");
      break;
    }
    // Callers are in the middle of a line, at a return address, so they are shown with it; so is
    // the innermost frame after a fault.
    bool at_line_start = k == 0 && fault_.empty() && lines_[all[k].pc];
    con_.line("#" + std::to_string(k) + "  " + describe(all[k], !at_line_start));
    ++shown;
  }
}

void Session::select(const Words& args, int direction) {
  if (!inferior_ || !started_) {
    con_.line("No stack.");
    return;
  }
  std::vector<Frame> all = frames();
  int shown = static_cast<int>(all.size()) - (all.size() > 1 && all.back().startup ? 1 : 0);
  // direction 0 takes N as a frame number and shows the selected frame when there is none; 1 and
  // -1 take N as a distance, 1 by default. From frame 1, "up 2" asks for frame 3.
  long n = direction == 0 ? selected_ : 1;
  if (!args.empty() && !parse_number(args[0], &n)) {
    con_.line("Invalid number \"" + args[0] + "\".");
    return;
  }
  long want = direction == 0 ? n : selected_ + direction * n;
  if (want < 0 || want >= shown) {
    con_.line(direction > 0   ? "Initial frame selected; you cannot go up."
              : direction < 0 ? "Bottom (innermost) frame selected; you cannot go down."
                              : "No frame at level " + args[0] + ".");
    return;
  }
  selected_ = static_cast<int>(want);
  const Frame& f = all[static_cast<size_t>(selected_)];
  bool at_line_start = selected_ == 0 && fault_.empty() && lines_[f.pc];
  con_.write("#" + std::to_string(selected_) + "  ");
  show_line(f, !at_line_start);
  list_fresh_ = true;
}

// ---- values ----

uint16_t Session::storage(const Symbol& s, const Frame* f) const {
  // Slots count words. With FP 62000 a local in slot 3 is at 61994 and an argument in slot -2 at
  // 62004; instance slots go upward from SELF. Without a frame the base is 0, and a constant has
  // no storage at all.
  switch (s.kind) {
    case Symbol::Kind::Argument:
    case Symbol::Kind::Local: return static_cast<uint16_t>((f ? f->fp : 0) - 2 * s.slot);
    case Symbol::Kind::Instance: return static_cast<uint16_t>((f ? f->self : 0) + 2 * s.slot);
    case Symbol::Kind::Global: return s.address;
    case Symbol::Kind::Constant: break;
  }
  return 0;
}

// A name as the program sees it: a scalar's value, a vector's address.
std::string Session::show(const Symbol& s, const Frame* f) const {
  if (s.kind == Symbol::Kind::Constant) return word_text(static_cast<uint16_t>(s.value));
  uint16_t at = storage(s, f);
  switch (s.shape) {
    case Shape::Scalar: return word_text(inferior_->word(at));
    case Shape::Words: {
      // The length is not known, so the address is all that can be shown.
      if (s.words <= 0) return "vector at " + hex(at);
      std::string out = "{";
      for (int i = 0; i < s.words && static_cast<size_t>(i) < kMostElements; ++i)
        out += (i ? ", " : "") +
               std::to_string(static_cast<int16_t>(inferior_->word(static_cast<uint16_t>(at + 2 * i))));
      if (static_cast<size_t>(s.words) > kMostElements) out += "...";
      return out + "}";
    }
    case Shape::Bytes: {
      // Without a known size, reading stops at kMostBytes. A zero byte ends the string earlier; if
      // none is found, "..." says that the text may go on.
      size_t room = s.bytes > 0 ? static_cast<size_t>(s.bytes) : kMostBytes;
      std::string text;
      for (size_t i = 0; i < room && i < kMostBytes; ++i) {
        uint8_t c = inferior_->byte(static_cast<uint16_t>(at + i));
        if (c == 0) return string_literal(text);
        text += static_cast<char>(c);
      }
      return string_literal(text) + "...";
    }
    case Shape::Object: break;
  }
  return "object at " + hex(at);
}

// Understands a term, TERM[TERM] and TERM::TERM, each with an optional @ for the address in place
// of the value. Terms do not nest. The caller must have checked that inferior_ is there; f may be
// null, as it is before a run.
std::optional<Session::Value> Session::evaluate(std::string_view expr, const Frame* f,
                                                std::string* error) const {
  expr = trim(expr);
  Value v;
  v.label = std::string(expr);
  bool address_of = expr.starts_with("@");
  if (address_of) expr = trim(expr.substr(1));
  Registers regs = inferior_->registers();
  // A register, a number or a name, with what it yields as a value.
  // `pointer` is set for what holds an address: a register but RR, self.
  auto term = [&](std::string_view t, uint16_t* value, std::optional<Symbol>* sym,
                  bool* pointer = nullptr) -> bool {
    t = trim(t);
    long n = 0;
    // self and $fp follow the selected frame, while $ip, $sp and $rr are the current registers
    // whichever frame is selected.
    if (t == "self" || t == "$self") {
      *value = f ? f->self : regs.self;
      if (pointer) *pointer = true;
      return true;
    }
    if (t.starts_with("$")) {
      std::string r(t.substr(1));
      uint16_t w = r == "ip" || r == "pc" ? regs.ip
                   : r == "sp"            ? regs.sp
                   : r == "fp"            ? regs.fp
                   : r == "rr"            ? regs.rr
                   : r == "self"          ? regs.self
                                          : 0;
      if (r != "ip" && r != "pc" && r != "sp" && r != "fp" && r != "rr" && r != "self") {
        *error = "No register \"" + r + "\" (there are $ip, $sp, $fp, $rr and $self).";
        return false;
      }
      if (f && r == "fp") w = f->fp;
      if (pointer) *pointer = r != "rr";
      *value = w;
      return true;
    }
    // Numbers are cut to 16 bits, so 65537 becomes 1.
    if (parse_number(t, &n)) {
      *value = static_cast<uint16_t>(n);
      return true;
    }
    if (!is_name(t)) {
      *error = "A name, a number or a register expected: \"" + std::string(t) + "\".";
      return false;
    }
    // The address is passed along with the procedure, so the lookup can depend on where the frame
    // stands.
    std::optional<Symbol> s = sym_.lookup(f ? f->code : nullptr, f ? f->pc : 0, t);
    if (!s) {
      *error = "No symbol \"" + std::string(t) + "\" in current context.";
      return false;
    }
    // A scalar yields its content and a vector its address. Both can therefore stand before a
    // subscript: a variable that holds an address works like the vector it points to.
    if (s->kind == Symbol::Kind::Constant)
      *value = static_cast<uint16_t>(s->value);
    else if (s->shape == Shape::Scalar)
      *value = inferior_->word(storage(*s, f));
    else
      *value = storage(*s, f);
    if (sym) *sym = s;
    return true;
  };
  size_t open = expr.find('['), bytes = expr.find("::");
  // Whichever operator comes first in the text decides the form.
  if (open != std::string_view::npos && (bytes == std::string_view::npos || open < bytes)) {
    if (!expr.ends_with("]")) {
      *error = "A ']' expected after the subscript.";
      return std::nullopt;
    }
    uint16_t base = 0, index = 0;
    if (!term(expr.substr(0, open), &base, nullptr) ||
        !term(expr.substr(open + 1, expr.size() - open - 2), &index, nullptr))
      return std::nullopt;
    // Elements are words of 2 bytes: base 4096 and index 3 give address 4102. The sum wraps at 16
    // bits, as do addresses.
    uint16_t at = static_cast<uint16_t>(base + 2 * index);
    v.address = address_of;
    v.word = address_of ? at : inferior_->word(at);
    return v;
  }
  if (bytes != std::string_view::npos) {
    uint16_t base = 0, index = 0;
    if (!term(expr.substr(0, bytes), &base, nullptr) || !term(expr.substr(bytes + 2), &index, nullptr))
      return std::nullopt;
    // Bytes are counted singly: base 4096 and index 3 give address 4099.
    uint16_t at = static_cast<uint16_t>(base + index);
    v.address = address_of;
    v.word = address_of ? at : inferior_->byte(at);
    return v;
  }
  std::optional<Symbol> s;
  bool pointer = false;
  if (!term(expr, &v.word, &s, &pointer)) return std::nullopt;
  if (pointer && !address_of) {
    v.address = true;
    return v;
  }
  if (address_of) {
    // Numbers, registers and constants have no place in memory, so @ is refused for them.
    if (!s || s->kind == Symbol::Kind::Constant) {
      *error = "Attempt to take the address of a value not located in memory.";
      return std::nullopt;
    }
    v.address = true;
    v.word = storage(*s, f);
    return v;
  }
  // Kept for a plain name, so that print can show a vector or a string by its shape and not just
  // its address.
  v.symbol = s;
  return v;
}

std::optional<Session::Value> Session::value_of(std::string_view expr, std::vector<Frame>& all,
                                                const Frame** f) {
  // started_ is not required: a loaded program has its data in place before run, and f is then
  // null.
  if (!inferior_) {
    con_.line("The program cannot be loaded: " + fault_);
    return std::nullopt;
  }
  // The frames go into the caller's vector because *f points into it and is used after this
  // returns.
  all = frames();
  *f = selected(all);
  std::string error;
  std::optional<Value> v = evaluate(expr, *f, &error);
  if (!v) con_.line(error);
  return v;
}

void Session::print(std::string_view expr) {
  if (trim(expr).empty()) {
    con_.line("Argument required (expression to compute).");
    return;
  }
  std::vector<Frame> all;
  const Frame* f = nullptr;
  std::optional<Value> v = value_of(expr, all, &f);
  if (!v) return;
  std::string shown = v->address                                       ? address_text(v->word)
                      : v->symbol && v->symbol->shape != Shape::Scalar ? show(*v->symbol, f)
                                                                       : word_text(v->word);
  con_.line(v->label + " = " + shown);
}

void Session::examine(std::string_view format, std::string_view expr) {
  long n = 1;
  char style = 'x';
  std::string_view count = format;
  // The format is a count with an optional letter at its end: "4d" is four signed words, "s" one
  // string, and an empty format one word in hex.
  if (!count.empty() &&
      (count.back() == 'x' || count.back() == 'd' || count.back() == 'u' || count.back() == 's')) {
    style = count.back();
    count.remove_suffix(1);
  }
  // 32768 words of 2 bytes cover the whole 16-bit address space once.
  if (!count.empty() && (!parse_number(count, &n) || n < 1 || n > 32768)) {
    con_.line("Invalid number \"" + std::string(format) + "\".");
    return;
  }
  if (trim(expr).empty()) {
    con_.line("Argument required (starting address).");
    return;
  }
  std::vector<Frame> all;
  const Frame* f = nullptr;
  std::optional<Value> v = value_of(expr, all, &f);
  if (!v) return;
  // A vector starts at its own storage; for a scalar the content is taken as the address to start
  // from.
  uint16_t at = v->address                                       ? v->word
                : v->symbol && v->symbol->shape != Shape::Scalar ? storage(*v->symbol, f)
                                                                 : v->word;
  if (style == 's') {
    // N strings, one after the other.
    for (long i = 0; i < n; ++i) {
      std::string text;
      uint16_t a = at;
      while (text.size() < kMostBytes && inferior_->byte(a)) text += static_cast<char>(inferior_->byte(a++));
      con_.line(hex(at) + ": " + string_literal(text) + (inferior_->byte(a) ? "..." : ""));
      at = static_cast<uint16_t>(a + 1);
    }
    return;
  }
  // Words are shown from even addresses: 4097 is taken down to 4096.
  at = static_cast<uint16_t>(at & 0xFFFE);
  std::string line;
  for (long i = 0; i < n; ++i) {
    uint16_t a = static_cast<uint16_t>(at + 2 * i);
    // A full row is printed when the next one begins, eight words later; the last row is printed
    // after the loop.
    if (i % 8 == 0) {
      if (!line.empty()) con_.line(line);
      line = hex(a) + ":";
    }
    uint16_t w = inferior_->word(a);
    line += " " + (style == 'x'   ? hex(w)
                   : style == 'd' ? std::to_string(static_cast<int16_t>(w))
                                  : std::to_string(w));
  }
  con_.line(line);
}

void Session::info(const Words& args) {
  std::string what = args.empty() ? "" : args[0];
  // Accepts any beginning of full that is at least as long as shortest. "lo" and "li" tell locals
  // from line, and a bare "l" matches neither.
  auto is = [&](std::string_view full, std::string_view shortest) {
    return !what.empty() && std::string_view(full).starts_with(what) && what.size() >= shortest.size();
  };
  if (is("breakpoints", "b")) {
    if (breaks_.empty()) {
      con_.line("No breakpoints.");
      return;
    }
    con_.line("Num     Address  What");
    for (const Breakpoint& b : breaks_) {
      std::string num = std::to_string(b.number);
      // At least one blank follows the number, even when it fills the column. For several
      // locations the first address is the one listed.
      con_.line(num + std::string(8 - std::min<size_t>(7, num.size()), ' ') + hex(b.addresses.front()) +
                "   " + b.what);
    }
    return;
  }
  if (is("line", "li")) {
    std::string_view where = args.size() > 1 ? std::string_view(args[1]) : std::string_view();
    where_is(args.size() > 2 ? std::string_view() : where);
    return;
  }
  if (!is("locals", "lo") && !is("args", "a") && !is("registers", "r")) {
    con_.line("Undefined info command: \"" + what + "\".  Try \"help\".");
    return;
  }
  // Breakpoints and places were handled above because they need no run; what follows reads
  // registers or a frame.
  if (!started_ || !inferior_) {
    con_.line("No frame selected.");
    return;
  }
  // A started program has at least one frame, so f is not null below.
  std::vector<Frame> all = frames();
  const Frame* f = selected(all);
  if (is("registers", "r")) {
    Registers r = inferior_->registers();
    const std::pair<const char*, uint16_t> regs[] = {{"ip", fault_.empty() ? r.ip : fault_at_},
                                                     {"sp", r.sp},
                                                     {"fp", r.fp},
                                                     {"rr", r.rr},
                                                     {"self", r.self}};
    for (const auto& [name, value] : regs) {
      std::string n = name;
      con_.line(n + std::string(8 - n.size(), ' ') + hex(value) + "  " + std::to_string(value));
    }
    return;
  }
  // Arguments depend on the procedure alone, locals also on the address reached in it.
  std::vector<Symbol> list = is("args", "a") ? sym_.arguments(f->code) : sym_.locals(f->code, f->pc);
  if (list.empty()) con_.line(is("args", "a") ? "No arguments." : "No locals.");
  for (const Symbol& s : list) con_.line(s.name + " = " + show(s, f));
}

// Where an address is, or where a line or a procedure begins.
void Session::where_is(std::string_view where) {
  std::vector<uint16_t> addresses;
  if (where.empty()) {
    std::vector<Frame> all = frames();
    const Frame* f = selected(all);
    if (!f) {
      con_.line("The program is not being run.");
      return;
    }
    addresses = {f->pc};
  } else {
    std::string error;
    std::optional<Location> loc = locate(where, &error);
    if (!loc) {
      con_.line(error);
      return;
    }
    addresses = loc->addresses;
  }
  for (uint16_t a : addresses) {
    Place p = sym_.place(a);
    std::string file = sym_.file(p.module);
    // From the most to the least exact answer: start-up code, a named procedure, an unnamed one by
    // its module, the module alone, or no code.
    std::string in = sym_.program().in_startup(a)          ? "(start-up)"
                     : p.code && sym_.name(p.code) != "??" ? sym_.name(p.code)
                     : p.code        ? "a procedure of module " + std::to_string(p.module + 1)
                     : p.module >= 0 ? "module " + std::to_string(p.module + 1)
                                     : "no code";
    std::string line = !p.line        ? ""
                       : file.empty() ? " at line " + std::to_string(p.line)
                                      : " at " + file + ":" + std::to_string(p.line);
    con_.line(hex(a) + " is in " + in + line + (lines_[a] ? ", where the line begins." : "."));
  }
}

void Session::list(std::string_view where) {
  // A centre above 0 asks for the lines around it; 0 means going on from list_next_ in the module
  // listed last.
  int module = -1, centre = 0;
  if (!where.empty()) {
    std::string error;
    long n = 0;
    size_t colon = where.rfind(':');
    std::string_view number = colon == std::string_view::npos ? where : where.substr(colon + 1);
    if (parse_number(number, &n)) {
      module =
          colon == std::string_view::npos ? current_module() : sym_.module_of_file(where.substr(0, colon));
      if (module < 0) {
        con_.line("No source file named " + std::string(where.substr(0, colon)) + ".");
        return;
      }
      centre = static_cast<int>(n);
    } else {
      std::vector<const Code*> found = sym_.find_procedures(where);
      if (found.empty()) {
        con_.line("Function \"" + std::string(where) + "\" not defined.");
        return;
      }
      Place p = sym_.place(found.front()->entry);
      module = p.module;
      centre = p.source ? p.source->line : p.line;
    }
  } else if (list_fresh_ || list_module_ < 0) {
    module = current_module();
    std::vector<Frame> all = frames();
    const Frame* f = selected(all);
    if (f) {
      Place p = sym_.place(f->pc);
      if (p.line) {
        module = p.module;
        centre = p.line;
      }
    }
    if (centre == 0) {
      const Module* m = module >= 0 ? &sym_.program().modules[static_cast<size_t>(module)] : nullptr;
      const SourceInfo* src = sym_.source(module);
      centre = src && src->body ? src->body->line
               : m && m->body >= 0 && !m->procedures[static_cast<size_t>(m->body)].lines.empty()
                   ? m->procedures[static_cast<size_t>(m->body)].lines.front().line
                   : 1;
    }
  }
  const SourceInfo* src;
  int first;
  if (centre > 0) {
    src = sym_.source(module);
    // Five lines before the centre and four after it: 20 shows 15 to 24. Near the top the window
    // is not centred, so 3 shows 1 to 10.
    first = std::max(1, centre - kListLines / 2);
  } else {
    module = list_module_;
    src = sym_.source(module);
    first = list_next_;
  }
  list_fresh_ = false;
  if (!src) {
    con_.line("No source file for this module.");
    return;
  }
  int count = static_cast<int>(src->lines.size());
  // After the last line has been listed, list_next_ is one past the end, and each further list
  // comes here and changes nothing.
  if (first > count) {
    con_.line("Line number " + std::to_string(first) + " out of range; \"" + src->path + "\" has " +
              std::to_string(count) + " lines.");
    return;
  }
  int last = std::min(count, first + kListLines - 1);
  for (int n = first; n <= last; ++n) con_.line(std::to_string(n) + "\t" + std::string(*src->line(n)));
  // Remembered only after a successful listing, so a failed one does not lose the place to go on
  // from.
  list_module_ = module;
  list_next_ = last + 1;
}

void Session::help() {
  con_.line("Commands (a unique beginning of a name will do):");
  for (const Row& r : kCommands) {
    if (!r.usage) continue;
    std::string usage = r.usage;
    // Usages are padded to 38 columns; a longer one still gets one blank before its description.
    con_.line("  " + usage + std::string(usage.size() < 38 ? 38 - usage.size() : 1, ' ') + r.does);
  }
  con_.line("An empty line repeats step, next, stepi, continue and list.");
}

}  // namespace vek::debugger
