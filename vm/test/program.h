// Builds Vcode programs for the vkx tests and runs them. A program starts
// like a linked one (INIT 7 0, DATA 0) with vek_write bound as interface 1,
// so that results can be written to standard output as words.
#pragma once

#include <cstdint>
#include <initializer_list>
#include <string>
#include <string_view>
#include <vector>

#include "tests/harness/harness.h"
#include "vcode/vcode.h"

namespace vkx_test {

using vek::test::RunOptions;
using vek::test::RunResult;
using vek::test::TempDir;
using vek::vcode::Builder;
using namespace vek::vcode;  // instruction names

// The registers of a fault report before the first instruction runs.
inline constexpr std::string_view kStartRegisters =
    "IP=0, SP=63488, FP=63488, RR=0, SELF=0\nEtext=0, Edata=0\n";

// An argument pushed for a call: a number, the address of a data label
// (plus an offset), or the word stored at a data label.
struct Val {
  enum Kind { Number, Address, Word };
  Val(int v) : v(v) {}  // NOLINT: plain numbers read best in the tables
  static Val addr(uint16_t label, int offset = 0) { return {Address, label, offset}; }
  static Val at(uint16_t label) { return {Word, label, 0}; }
  Kind kind = Number;
  int v;
  int offset = 0;

 private:
  Val(Kind k, int v, int offset) : kind(k), v(v), offset(offset) {}
};

class Program {
 public:
  Program();

  Program& op(Op o) {
    b.op(o);
    return *this;
  }
  Program& op(Op o, int a) {
    b.op(o, static_cast<uint16_t>(a));
    return *this;
  }
  Program& op(Op o, int a, int c) {
    b.op(o, static_cast<uint16_t>(a), static_cast<uint16_t>(c));
    return *this;
  }
  Program& num(int v) { return op(NUM, v); }
  Program& halt(int code = 0) { return op(HALT, code); }

  uint16_t label() { return next_label_++; }
  // DLAB and STR; the label of the string.
  uint16_t str(std::string_view bytes);
  // DLAB and VEC.
  uint16_t vec(uint16_t words);
  // IPROC and CMAP; the interface ID.
  uint16_t bind(std::string_view name, int argc, int mask);

  Program& push(const Val& v);
  // Pushes the arguments and a receiver, calls, and leaves the result on
  // the stack (CLEAN k+1).
  Program& icall(uint16_t id, std::initializer_list<Val> args);
  Program& sys(int n, std::initializer_list<Val> args);
  // Pops the top word and writes it to standard output, low byte first.
  Program& out();
  // Writes n bytes at a data label to standard output.
  Program& print(uint16_t label, int n);

  const std::string& bytes() const { return b.bytes(); }

  Builder b;

 private:
  uint16_t next_label_ = 100;
  uint16_t next_id_ = 2;
  uint16_t scratch_;
};

// The words written by Program::out, signed.
std::vector<int> words(std::string_view out);
// A word as Program::out writes it.
std::string word(int v);

// Runs the program as dir/prog.vx, in dir, with the arguments after it.
RunResult run_in(const TempDir& dir, const std::string& program, const std::vector<std::string>& args = {},
                 RunOptions options = {});
RunResult run(const std::string& program, const std::vector<std::string>& args = {}, RunOptions options = {});
// Runs a program that must not fault and returns the words it wrote.
std::vector<int> run_words(const Program& p);

}  // namespace vkx_test
