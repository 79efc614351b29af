// The widgets' terminal on the TTYCtl library of the tools.
#pragma once

#include "setup/terminal.h"
#include "runtime/ttyctl/ttyctl.h"

namespace vek::setup {

class TtyTerminal : public Terminal {
 public:
  // False when there is no terminal.
  bool open() { return tty_.init() >= 0; }
  // Gives the terminal back as it was found.
  void close() {
    tty_.fini();
    tty_.restore();
  }

  int columns() override { return tty_.columns(); }
  int lines() override { return tty_.lines(); }
  void mode(int m) override { tty_.mode(m); }
  void color(int attr) override { tty_.color(attr); }
  void clear() override { tty_.clear(); }
  void move(int col, int row) override { tty_.move(col, row); }
  void writes(const char* s) override { tty_.writes(s); }
  int readc() override {
    int key = tty_.readc();
    if (key < 0) throw TerminalGone{};
    return key;
  }

 private:
  ttyctl::Terminal tty_;
};

}  // namespace vek::setup
