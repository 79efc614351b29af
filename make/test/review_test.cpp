// Redirections when vkmake itself was started without standard input or
// output: a file opened then takes the number of the missing handle.
#include <gtest/gtest.h>

#include "make/test/support.h"

using namespace vek::make::test;
namespace t = vek::test;

namespace {

TEST(Actions, RedirectionsReachTheProgramWhenStandardHandlesAreClosed) {
  const struct {
    const char* closed;  // shell redirections that close vkmake's handles
    const char* action;
  } cases[] = {
      {"<&- >&-", "cat <in >out"},
      {"<&-", "cat <in >out"},
      {">&-", "cat in >out"},
      {">&-", "cat in >>out"},
  };
  for (const auto& c : cases) {
    Workspace w(std::string("t:\n\t@") + c.action + "\n");
    w.write("in", "text\n");
    w.write("out", "");
    t::RunOptions o;
    o.cwd = w.path();
    o.env["PATH"] = "/usr/bin:/bin";
    o.unset = {"COMSPEC"};
    auto r = t::run({"/bin/sh", "-c", std::string("exec \"$0\" ") + c.closed, t::tool("vkmake")}, {}, o);
    EXPECT_EQ(r.status, 0) << c.closed << " " << c.action << "\n" << r.err;
    EXPECT_EQ(w.read("out"), "text\n") << c.closed << " " << c.action;
  }
}

}  // namespace
