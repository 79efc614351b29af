// Every way out of a run (HALT, a fault, an extension procedure) runs the
// leave hooks first, so that an extension can restore what it changed.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstring>

#include "vm/interpreter.h"
#include "vm/machine.h"
#include "vcode/vcode.h"

namespace {

using namespace vek::vm;
using vek::vcode::Builder;

void restore(Machine&) {
  const char line[] = "restored\n";
  if (write(2, line, sizeof line - 1) < 0) _exit(99);
}

int32_t end_run(Machine& m, const Arg* args) { m.leave(args[0].n); }

// Runs text in a fresh machine whose interface 1 is end_run.
[[noreturn]] void run_text(const Builder& text) {
  auto* m = new Machine;
  m->on_leave(restore);
  Interface& e = m->interfaces[1];
  e.named = true;
  e.proc = end_run;
  e.argc = 1;
  std::memcpy(m->text, text.bytes().data(), text.bytes().size());
  m->etext = static_cast<uint16_t>(text.bytes().size());
  run(*m);
}

TEST(ExitPath, HaltFaultAndExtensionRunTheHooks) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  using vek::vcode::NUM;
  EXPECT_EXIT(run_text(Builder().op(vek::vcode::HALT, 5)), ::testing::ExitedWithCode(5), "^restored\n$");
  EXPECT_EXIT(run_text(Builder().op(NUM, 9).op(NUM, 0).op(vek::vcode::ICALL, 1)),
              ::testing::ExitedWithCode(9), "^restored\n$");
  // The hook runs before the report is written.
  EXPECT_EXIT(run_text(Builder().op(NUM, 1).op(NUM, 0).op(vek::vcode::MOD)), ::testing::ExitedWithCode(2),
              "^restored\nVKX core fault: divide by zero\n");
}

}  // namespace
