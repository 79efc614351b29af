// The tmux driver on a small shell dialogue: keys and text reach the
// command, its screen and cursor come back, and so does its exit status.
#include "tests/tmux/tmux.h"

#include <signal.h>

#include <gtest/gtest.h>

namespace {

using vek::test::TmuxOptions;
using vek::test::TmuxSession;

TEST(Tmux, DialogueScreenCursorAndStatus) {
  TmuxOptions o;
  o.env["GREETING"] = "hello there";
  TmuxSession s({"/bin/sh", "-c",
                 "echo \"$GREETING\"; stty size; printf 'name? '; read x; echo \"got:$x\"; "
                 "read y; exit 3"},
                o);
  ASSERT_TRUE(s.started()) << s.log();
  ASSERT_TRUE(s.wait_for("name?")) << s.log();
  EXPECT_EQ(s.row(0), "hello there");
  EXPECT_EQ(s.row(1), "25 80");
  EXPECT_EQ(s.cursor(), (vek::test::Cursor{6, 2}));
  s.type("a b;*");
  s.keys({"Enter"});
  ASSERT_TRUE(s.wait_for("got:a b;*")) << s.log();
  EXPECT_EQ(s.rows().size(), 25u);
  EXPECT_EQ(s.rows()[3], "got:a b;*");
  s.keys({"x", "Enter"});
  EXPECT_EQ(s.wait_exit(), 3);
}

TEST(Tmux, TimeoutsAndSignals) {
  TmuxOptions o;
  o.timeout_ms = 300;
  o.width = 40;
  o.height = 10;
  TmuxSession s({"/bin/sh", "-c", "stty size; sleep 30"}, o);
  ASSERT_TRUE(s.wait_for("10 40")) << s.log();
  EXPECT_FALSE(s.wait_for("never shown"));
  EXPECT_EQ(s.wait_exit(), std::nullopt);
  ASSERT_GT(s.pid(), 0);
  kill(s.pid(), SIGTERM);
  o.timeout_ms = 5000;
  EXPECT_EQ(s.wait_exit(), 128 + SIGTERM);
}

}  // namespace
