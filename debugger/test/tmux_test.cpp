// vkdb on a terminal: the prompt, the line editor's history, and Ctrl-C,
// which stops the running program and does nothing at the prompt.
#include <gtest/gtest.h>

#include "debugger/test/programs.h"
#include "tests/tmux/tmux.h"

namespace vek::debugger::test {
namespace {

using vek::test::TmuxOptions;
using vek::test::TmuxSession;

TEST(VkdbTerminal, PromptHistoryAndInterrupt) {
  TmuxOptions o;
  o.cwd = programs();
  o.env["VEKDIR"] = vek::test::tree();
  TmuxSession s({vek::test::tool("vkdb"), "-s", "spin.vek", "spin.vx"}, o);
  ASSERT_TRUE(s.started()) << s.log();
  ASSERT_TRUE(s.wait_for("(vkdb)")) << s.log();
  EXPECT_EQ(s.row(0), "(vkdb)");
  s.type("run");
  s.keys({"Enter"});
  ASSERT_TRUE(s.wait_for("Starting program: spin.vx")) << s.log();
  s.keys({"C-c"});
  ASSERT_TRUE(s.wait_for("Program interrupted.")) << s.log();
  ASSERT_TRUE(s.wait_for("spin.vek:8")) << s.log();
  s.type("print turns > 0");
  s.keys({"C-u"});  // the line editor: the line is gone again
  s.type("bt");
  s.keys({"Enter"});
  ASSERT_TRUE(s.wait_for("#0  ")) << s.log();
  // Up brings back the last command; at the prompt Ctrl-C stops nothing.
  s.keys({"C-c", "Up", "Enter"});
  s.type("info args");
  s.keys({"Enter"});
  ASSERT_TRUE(s.wait_for("No arguments.")) << s.log();
  int backtraces = 0;
  for (const std::string& row : s.rows()) backtraces += row.starts_with("#0  ");
  EXPECT_EQ(backtraces, 2) << s.log();
  s.type("quit");
  s.keys({"Enter"});
  EXPECT_EQ(s.wait_exit(), 0) << s.log() << vek::test::joined(s.rows());
}

}  // namespace
}  // namespace vek::debugger::test
