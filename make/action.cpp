/*
 * Runs one action: splits it into words, handles a two-word cd in vkmake's own process, and
 * otherwise finds the program, swaps its standard handles and spawns it. An action in parentheses
 * goes whole to the words of the SHELL macro, its '<' and '>' untouched. Words holds the text that
 * the redirection names and the argument list point to, so it must outlive the spawn. Errors leave
 * through fail(), which throws, and Redirected puts the handles back on the way out.
 */
#include "make/action.h"

#include <fcntl.h>
#include <signal.h>

#include <cstring>
#include <string_view>

#include "runtime/core/core.h"
#include "make/cleanup.h"
#include "make/macros.h"
#include "make/messages.h"
#include "make/model.h"
#include "make/search.h"
#include "runtime/system/system.h"
#include "make/words.h"

namespace vek::make {

namespace {

using system::System;

constexpr int kMaxArguments = 16;

// The words of an action, NUL-terminated, in a store of their own.
class Words {
 public:
  void split(std::string_view text) {
    for_each_word(text, [this](std::string_view w) { add(w); });
  }
  void add(std::string_view w) {
    char* p = store_ + used_;
    std::memcpy(p, w.data(), w.size());
    p[w.size()] = '\0';
    used_ += w.size() + 1;
    word_[count_++] = p;
  }
  // Only the pointers move; the text stays in the store, so a redirection name taken out remains
  // readable. With "a < f b", take_out(1, 2) leaves "a" and "b".
  void take_out(int i, int n) {
    for (int j = i; j + n < count_; ++j) word_[j] = word_[j + n];
    count_ -= n;
  }
  // Puts the command processor and "/c" before the words.
  void prefix(const char* program) {
    // Runs from the last word down, because an upward pass would overwrite words not yet moved.
    // The shift also covers the null that end() wrote, so a new one is set after the last word.
    for (int j = count_ - 1; j >= 0; --j) word_[j + 2] = word_[j];
    word_[0] = program;
    word_[1] = "/c";
    count_ += 2;
    word_[count_] = nullptr;
  }
  void end() { word_[count_] = nullptr; }

  int count() const { return count_; }
  const char* operator[](int i) const { return word_[i]; }
  const char* const* from(int i) const { return word_ + i; }

 private:
  // An expanded action and the words of SHELL fit twice the line size.
  char store_[2 * kLineSize + 2];
  size_t used_ = 0;
  const char* word_[kLineSize + 3];
  int count_ = 0;
};

struct Redirections {
  const char* input = nullptr;
  const char* output = nullptr;
  bool append = false;
};

// Takes the words that begin with '<' or '>' out of the list.
Redirections take_redirections(const State& s, Words& w) {
  Redirections r;
  for (int i = 0; i < w.count();) {
    const char* word = w[i];
    if (word[0] != '<' && word[0] != '>') {
      ++i;
      continue;
    }
    // ">>log" appends to log and uses one word; "> log" has nothing after the sign, so the next
    // word is the name and two words go.
    bool append = word[0] == '>' && word[1] == '>';
    const char* name = word + (append ? 2 : 1);
    int used = 1;
    if (!*name) {
      if (i + 1 >= w.count()) fail(s.line, Message::MissingRedirectionName);
      name = w[i + 1];
      used = 2;
    }
    if (word[0] == '<') {
      r.input = name;
    } else {
      r.output = name;
      r.append = append;
    }
    w.take_out(i, used);
  }
  return r;
}

// Standard input and output replaced by files for one program, and put
// back again (also when the run ends on an error).
class Redirected {
 public:
  explicit Redirected(const State& s) : s_(s) {}
  // After restore() the saved handles are -1 and nothing happens here. A failed dup2 is ignored,
  // as a throw from a destructor would end the process.
  ~Redirected() {
    for (Handle& h : handles_) {
      if (h.saved >= 0) System::dup2(h.saved, h.standard);
      close(h);
    }
  }
  void redirect(int standard, int file) {
    Handle& h = handles_[standard];
    h.standard = standard;
    h.file = file;
    h.saved = System::dup(standard);
    if (h.saved < 0) fail(s_.line, Message::RedirectionFailed);
    fcntl(h.saved, F_SETFD, FD_CLOEXEC);  // the program gets the file, not the saved handle
    if (System::dup2(file, standard) < 0) fail(s_.line, Message::RedirectionFailed);
    // A file opened while the standard handle was closed has its number,
    // and dup2 onto itself leaves it closed on exec.
    if (file == standard) fcntl(standard, F_SETFD, 0);
  }
  void restore() {
    bool ok = true;
    // Both handles are tried before the failure is raised, so trouble with one does not leave the
    // other redirected.
    for (Handle& h : handles_) {
      if (h.saved >= 0 && System::dup2(h.saved, h.standard) < 0) ok = false;
      close(h);
    }
    if (!ok) fail(s_.line, Message::CleanupFailed);
  }

 private:
  struct Handle {
    int standard = -1, file = -1, saved = -1;
  };
  static void close(Handle& h) {
    if (h.file >= 0) core::close(h.file);
    if (h.saved >= 0) core::close(h.saved);
    h.file = h.saved = -1;
  }
  const State& s_;
  Handle handles_[2];
};

#ifdef VEK_FUZZ
#define VKMAKE_REFUSE(name, message) \
  if (leads_out(name)) fail(s.line, message, {name})
#else
#define VKMAKE_REFUSE(name, message) (void)0
#endif

// Only the last character that is not a blank counts: "(ls) " is closed, "(ls) x" is not, and
// inner parentheses are not matched.
bool shell_command_closed(std::string_view a) {
  size_t last = a.find_last_not_of(" \t");
  return last != std::string_view::npos && a[last] == ')';
}

}  // namespace

#ifdef VEK_FUZZ
bool leads_out(const char* name) { return std::strpbrk(name, "/\\") || std::strcmp(name, "..") == 0; }
#endif

void run_action(State& s, const char* action) {
  // The minus sign forgives only a nonzero exit status; a missing program or input file still
  // fails.
  bool harmless = *action == '-';
  if (harmless) ++action;
  std::string_view a(action);
  bool shell = a.starts_with('(');
  Words w;
  if (shell) {
    if (!shell_command_closed(a)) fail(s.line, Message::UnbalancedParentheses);
    uint16_t m = find_macro(s, "SHELL");
    if (!m) fail(s.line, Message::ShellUndefined);
    w.split(text(s, at<Macro>(s, m)->value));
    // The parentheses stay on: with SHELL = sh -c, the action (ls) gives the words sh, -c and
    // (ls).
    w.add(a);
  } else {
    w.split(a);
    if (w.count() == 0) return;
  }
  // Done in this process, so that the new directory holds for later actions; a child could change
  // only its own.
  if (!s.options.no_builtin_cd && w.count() == 2 && std::strcmp(w[0], "cd") == 0) {
    VKMAKE_REFUSE(w[1], Message::NoSuchDirectory);
    if (System::chdir(w[1]) < 0) fail(s.line, Message::NoSuchDirectory, {w[1]});
    return;
  }
  Redirections r;
  if (!shell) r = take_redirections(s, w);
  if (w.count() == 0) return;
  if (w.count() > kMaxArguments) fail(s.line, Message::TooManyArguments, {a});
  w.end();

  const char* word = w[0];
  VKMAKE_REFUSE(word, Message::ProgramNotFound);
  char found[kNameSize];
  const char* program = locate(s, word, found);
  if (!program) {
    if (!s.options.pass_to_comspec) fail(s.line, Message::ProgramNotFound, {word});
    if (!s.dos) fail(s.line, Message::ComspecUndefined);
    VKMAKE_REFUSE(s.comspec.c_str(), Message::ComspecUndefined);
    if (w.count() + 2 > kMaxArguments) fail(s.line, Message::TooManyArguments, {a});
    w.prefix(s.comspec.c_str());
    program = w[0];
  }

  Redirected redirected(s);
  if (r.input) {
    VKMAKE_REFUSE(r.input, Message::InputNotFound);
    int file = core::open(r.input, 0);
    if (file < 0) fail(s.line, Message::InputNotFound, {r.input});
    redirected.redirect(0, file);
  }
  if (r.output) {
    VKMAKE_REFUSE(r.output, r.append ? Message::CannotAppend : Message::CannotCreate);
    int file = core::open(r.output, r.append ? 3 : 1);
    if (file < 0) fail(s.line, r.append ? Message::CannotAppend : Message::CannotCreate, {r.output});
    redirected.redirect(1, file);
  }
  int status = System::spawn(program, w.from(1), 1);
  redirected.restore();
  Interrupts::program_ended(status);
  // Checked before the status, so that a pending interrupt ends the run as an interrupt, not as a
  // failed command.
  Interrupts::check();
  if (status != 0 && !harmless) fail(s.line, Message::CommandFailed, {word});
}

}  // namespace vek::make
