/*
 * Emits directives and instructions into one Builder and runs the resulting bytes with the vkx
 * tool. Values pass over the machine's stack: push() loads them, icall() and sys() consume them,
 * and out() moves the top word through the scratch vector to interface 1. words() turns that
 * output back into integers for comparison.
 */
#include "vm/test/program.h"

#include <gtest/gtest.h>

namespace vkx_test {

namespace {
constexpr uint16_t kWrite = 1;
}

Program::Program() {
  b.op(INIT, 7, 0).op(DATA, 0);
  b.name(IPROC, kWrite, "vek_write").op(CMAP, 3, 2);
  scratch_ = vec(1);
}

uint16_t Program::str(std::string_view bytes) {
  uint16_t l = label();
  b.op(DLAB, l).str(STR, bytes);
  return l;
}

uint16_t Program::vec(uint16_t words) {
  uint16_t l = label();
  b.op(DLAB, l).op(VEC, words);
  return l;
}

uint16_t Program::bind(std::string_view name, int argc, int mask) {
  uint16_t id = next_id_++;
  // CMAP applies to the latest IPROC, so the two must stay together.
  b.name(IPROC, id, name).op(CMAP, static_cast<uint16_t>(argc), static_cast<uint16_t>(mask));
  return id;
}

Program& Program::push(const Val& v) {
  switch (v.kind) {
    case Val::Number: return num(v.v);
    case Val::Word: return op(LDG, v.v);
    case Val::Address: op(LDGV, v.v); return v.offset ? num(v.offset).op(ADD) : *this;
  }
  return *this;
}

Program& Program::icall(uint16_t id, std::initializer_list<Val> args) {
  for (const Val& v : args) push(v);
  // The receiver is the 0 pushed last; with three arguments CLEAN 4 drops those and the receiver.
  return num(0).op(ICALL, id).op(CLEAN, static_cast<int>(args.size()) + 1);
}

Program& Program::sys(int n, std::initializer_list<Val> args) {
  for (const Val& v : args) push(v);
  return num(0).op(SYS, n).op(CLEAN, static_cast<int>(args.size()) + 1);
}

Program& Program::out() {
  op(SAVG, scratch_);
  return icall(kWrite, {1, Val::addr(scratch_), 2}).op(POP);
}

Program& Program::print(uint16_t label, int n) { return icall(kWrite, {1, Val::addr(label), n}).op(POP); }

std::vector<int> words(std::string_view out) {
  std::vector<int> w;
  // A single byte left at the end is ignored. FF FF reads as -1.
  for (size_t i = 0; i + 1 < out.size(); i += 2)
    w.push_back(static_cast<int16_t>(static_cast<uint8_t>(out[i]) | static_cast<uint8_t>(out[i + 1]) << 8));
  return w;
}

std::string word(int v) { return {static_cast<char>(v & 0xFF), static_cast<char>(v >> 8 & 0xFF)}; }

RunResult run_in(const TempDir& dir, const std::string& program, const std::vector<std::string>& args,
                 RunOptions options) {
  vek::test::write_file(dir.file("prog.vx"), program);
  std::vector<std::string> argv{vek::test::tool("vkx"), dir.file("prog.vx")};
  argv.insert(argv.end(), args.begin(), args.end());
  // A directory set by the caller is kept, but the timeout is always replaced.
  if (options.cwd.empty()) options.cwd = dir.path();
  options.timeout_seconds = 20;
  return vek::test::run(argv, {}, options);
}

RunResult run(const std::string& program, const std::vector<std::string>& args, RunOptions options) {
  // The directory is local to this call; a test that looks at files afterwards needs run_in().
  TempDir dir;
  return run_in(dir, program, args, options);
}

std::vector<int> run_words(const Program& p) {
  RunResult r = run(p.bytes());
  EXPECT_EQ(r.err, "");
  return words(r.out);
}

}  // namespace vkx_test
