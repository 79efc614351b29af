#include "optimizer/test/equivalence.h"

#include <gtest/gtest.h>

#include "optimizer/test/support.h"
#include "vcode/vcode.h"

namespace vek::optimizer::test {

namespace {
vek::test::RunResult run_vkx(std::string_view program, const std::vector<std::string>& args) {
  vek::test::TempDir dir;
  vek::test::write_file(dir.file("prog.vx"), program);
  std::vector<std::string> argv{vek::test::tool("vkx"), dir.file("prog.vx")};
  argv.insert(argv.end(), args.begin(), args.end());
  vek::test::RunOptions o;
  o.cwd = dir.path();
  // Bounds a program that no longer ends after a rewrite.
  o.timeout_seconds = 20;
  return vek::test::run(argv, {}, o);
}
}  // namespace

Comparison expect_same_behaviour(std::string_view program, const std::vector<std::string>& args) {
  Comparison c;
  auto opt = vkopt(program);
  EXPECT_EQ(opt.status, 0);
  EXPECT_EQ(opt.err, "");
  c.optimized = opt.out;
  c.plain = run_vkx(program, args);
  c.after = run_vkx(c.optimized, args);
  EXPECT_EQ(vek::test::escaped(c.after.out), vek::test::escaped(c.plain.out));
  EXPECT_EQ(c.after.err, c.plain.err);
  EXPECT_EQ(c.after.status, c.plain.status);
  return c;
}

vek::test::RunResult expect_compiled_alike(const std::vector<std::string>& sources,
                                           const std::vector<std::string>& args) {
  vek::test::TempDir dir;
  vek::test::RunOptions o;
  o.cwd = dir.path();
  // Keeps a VEKDIR of the caller's environment away from the tools.
  o.unset.push_back("VEKDIR");
  std::string modules, optimized_modules;
  for (const std::string& path : sources) {
    auto source = vek::test::read_file(path);
    // ASSERT_TRUE cannot be used in a function that returns a value, so a missing file goes on as
    // an empty source.
    EXPECT_TRUE(source.has_value()) << path;
    auto c = vek::test::run({vek::test::tool("vktrn")}, source.value_or(""), o);
    EXPECT_EQ(c.status, 0) << path << "\n" << c.err;
    modules += c.out;
    auto opt = vkopt(c.out);
    EXPECT_EQ(opt.status, 0) << path << "\n" << opt.err;
    optimized_modules += opt.out;
  }
  auto linked = vek::test::run({vek::test::tool("vkld")}, modules, o);
  EXPECT_EQ(linked.status, 0) << linked.err;
  auto from_optimized = vek::test::run({vek::test::tool("vkld")}, optimized_modules, o);
  EXPECT_EQ(from_optimized.status, 0) << from_optimized.err;
  // This covers the program as linked and as optimized whole; the modules optimized one by one are
  // compared with the same plain run below.
  Comparison c = expect_same_behaviour(linked.out, args);
  auto again = run_vkx(from_optimized.out, args);
  EXPECT_EQ(vek::test::escaped(again.out), vek::test::escaped(c.plain.out));
  EXPECT_EQ(again.err, c.plain.err);
  EXPECT_EQ(again.status, c.plain.status);
  return c.plain;
}

std::vector<int> words(std::string_view out) {
  std::vector<int> w;
  // Pairs are low byte first, and an odd last byte is ignored. The casts stop a negative char from
  // spreading its sign: bytes 80 00 give 128, and FF FF give -1.
  for (size_t i = 0; i + 1 < out.size(); i += 2)
    w.push_back(static_cast<int16_t>(static_cast<uint8_t>(out[i]) | static_cast<uint8_t>(out[i + 1]) << 8));
  return w;
}

std::string module_start(std::string_view data) {
  using namespace vcode;
  Builder b;
  // kOut names interface 1 and data label 2 by number, so both must change together, and `data`
  // needs other labels.
  b.op(INIT, 7, 1).op(CALL, 1).op(HALT, 0).op(DATA, 0);
  b.name(IPROC, 1, "vek_write").op(CMAP, 3, 2).op(DLAB, 2).op(VEC, 1);
  return b.bytes() + assemble(data);
}

}  // namespace vek::optimizer::test
