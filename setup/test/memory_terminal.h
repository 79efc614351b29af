// A terminal in memory for the widget tests: cells with attributes, the
// TTYCtl output rules, and keys from a queue.
#pragma once

#include <cstdint>
#include <deque>
#include <functional>
#include <initializer_list>
#include <string>
#include <vector>

#include "setup/terminal.h"

namespace vek::setup::test {

// Thrown when a widget asks for a key after the last queued one.
struct OutOfKeys {};

class MemoryTerminal : public Terminal {
 public:
  explicit MemoryTerminal(int columns = 80, int lines = 25);

  void keys(std::initializer_list<int> k) { keys_.insert(keys_.end(), k); }
  // Characters typed as they stand.
  void type(const std::string& s);
  size_t keys_left() const { return keys_.size(); }
  // Called before each key is handed out: the screen as the widget left it
  // to wait for that key.
  std::function<void(const MemoryTerminal&)> on_key;

  // A row's characters, trailing blanks kept.
  std::string row(int r) const;
  std::vector<std::string> rows() const;
  // n characters of a row from col.
  std::string text(int col, int r, int n) const;
  uint8_t attr(int col, int r) const;
  int cursor_col() const { return col_; }
  int cursor_row() const { return row_; }
  int mode_now() const { return mode_; }
  int attribute() const { return attr_; }

  int columns() override { return columns_; }
  int lines() override { return lines_; }
  void mode(int m) override { mode_ = m; }
  void color(int attr) override { attr_ = static_cast<uint8_t>(attr); }
  void clear() override;
  void move(int col, int row) override {
    col_ = col;
    row_ = row;
  }
  void writes(const char* s) override;
  int readc() override;

 private:
  struct Cell {
    char ch = ' ';
    uint8_t attr = 0x07;
  };
  void put(unsigned char c);

  int columns_, lines_;
  std::vector<Cell> cells_;
  std::deque<int> keys_;
  int col_ = 0, row_ = 0, mode_ = 0;
  uint8_t attr_ = 0x07;
};

}  // namespace vek::setup::test
