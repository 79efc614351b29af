// Every way out of a run (HALT, a fault, an extension procedure, an
// exception) runs the leave hooks first, so that an extension can restore
// what it changed.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <new>
#include <stdexcept>

#include "vcode/vcode.h"
#include "vm/extension.h"
#include "vm/interpreter.h"
#include "vm/machine.h"
#include "vm/startup.h"

namespace {

using namespace vek::vm;
using vek::vcode::Builder;

void restore(Machine&) {
  const char line[] = "restored\n";
  if (write(2, line, sizeof line - 1) < 0) _exit(99);
}

int32_t end_run(Machine& m, const Arg* args) { m.leave(args[0].n); }
// An extension whose own use of memory fails, or that fails otherwise.
int32_t out_of_memory(Machine&, const Arg*) { throw std::bad_alloc(); }
int32_t broken(Machine&, const Arg*) { throw std::logic_error("broken"); }

// Runs text in a fresh machine whose interface 1 is proc, under the guard
// of vkx's start-up.
[[noreturn]] void run_text(const Builder& text, Procedure proc = end_run) {
  auto* m = new Machine;
  m->on_leave(restore);
  Interface& e = m->interfaces[1];
  e.named = true;
  e.proc = proc;
  e.argc = 1;
  std::memcpy(m->text, text.bytes().data(), text.bytes().size());
  m->etext = static_cast<uint16_t>(text.bytes().size());
  guard(*m, [m] { run(*m); });
  std::abort();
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

// What an extension throws ends the run like a fault, the hooks first, with
// the registers where it was called.
TEST(ExitPath, AnExceptionIsAFault) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  using vek::vcode::NUM;
  const Builder call = Builder().op(NUM, 9).op(NUM, 0).op(vek::vcode::ICALL, 1);
  EXPECT_EXIT(run_text(call, out_of_memory), ::testing::ExitedWithCode(2),
              "^restored\nVKX core fault: insufficient memory\nIP=9, .*\nCode: ICALL 1 \\(1\\)\n$");
  EXPECT_EXIT(run_text(call, broken), ::testing::ExitedWithCode(2),
              "^restored\nVKX core fault: internal error\nIP=9, ");
}

}  // namespace
