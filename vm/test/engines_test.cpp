// The JIT against the interpreter: every end-to-end program and every
// example, as compiled and improved, gives the same standard output,
// standard error and exit code under both engines; and the JIT compiles
// every one of them rather than leaving it to the interpreter.
#include <gtest/gtest.h>

#include "tests/e2e/programs.h"
#include "tests/harness/harness.h"
#include "vm/loader.h"
#include "vm/machine.h"
#include "vm/translate.h"
#ifdef VKX_HAVE_JIT
#include "vm/jit/jit.h"
#endif

namespace vek::e2e {

// Builds each end-to-end case twice, plain and improved, and runs both builds under the
// interpreter and the JIT, comparing the runs with each other and with the expected output. Where
// the JIT is built in, the program is also loaded and translated in this process to see that the
// JIT accepts it. PrintTo stands in the namespace of Case, outside the unnamed one, because
// GoogleTest finds it by argument-dependent lookup.
void PrintTo(const Case& c, std::ostream* os) { *os << c.name; }

namespace {

using test::escaped;
using test::RunResult;
using test::TempDir;
using test::tree;

// Runs the built program from its own directory, hence the bare file name. VKX_JIT picks the
// engine: "0" interprets, "1" uses the JIT.
RunResult run_with(const Case& c, const TempDir& dir, const char* engine) {
  std::vector<std::string> argv = {tree() + "/bin/vkx", c.program + ".vx"};
  argv.insert(argv.end(), c.args.begin(), c.args.end());
  test::RunOptions options;
  options.cwd = dir.path();
  options.env["VEKDIR"] = tree();
  options.env["VKX_JIT"] = engine;
  options.timeout_seconds = 20;
  return test::run(argv, c.input, options);
}

class Engines : public testing::TestWithParam<Case> {};

TEST_P(Engines, RunAlike) {
  const Case& c = GetParam();
  for (unsigned improve : {0u, unsigned{kOptimizeModules | kOptimizeProgram}}) {
    SCOPED_TRACE(improve);
    TempDir dir;
    Built b = build(c, dir.path(), tree(), improve);
    ASSERT_TRUE(b.ok) << b.log;
    RunResult interpreted = run_with(c, dir, "0");
    RunResult compiled = run_with(c, dir, "1");
    // A run cut off by the time limit has partial output, so comparing it would mislead.
    ASSERT_FALSE(interpreted.timed_out || compiled.timed_out);
    EXPECT_EQ(escaped(compiled.out), escaped(interpreted.out));
    EXPECT_EQ(escaped(compiled.err), escaped(interpreted.err));
    EXPECT_EQ(compiled.status, interpreted.status);
    // Catches both engines being wrong alike. The compiled output needs no check of its own, as it
    // was compared with this one.
    EXPECT_EQ(escaped(interpreted.out), escaped(c.out));

#ifdef VKX_HAVE_JIT
    auto m = std::make_unique<vm::Machine>();
    vm::load(*m, b.program.c_str());
    // Equal output cannot show whether the JIT fell back to the interpreter, so its acceptance is
    // asked for directly.
    vm::Translation t = vm::translate(*m, vm::HandOver::AtJumps);
    EXPECT_TRUE(t.clean);
    EXPECT_TRUE(vm::jit::compiles(*m, t));
#endif
  }
}

// Called while the tests are registered, before any of them runs.
std::vector<Case> cases() {
  std::vector<Case> all = discover(VEK_E2E_PROGRAMS, VEK_E2E_PROGRAMS);
  std::vector<Case> examples = discover(VEK_SOURCE_DIR "/examples", VEK_E2E_EXAMPLES);
  all.insert(all.end(), examples.begin(), examples.end());
  return all;
}

INSTANTIATE_TEST_SUITE_P(Programs, Engines, testing::ValuesIn(cases()),
                         [](const testing::TestParamInfo<Case>& i) {
                           // GoogleTest accepts only letters, digits and underscores here, and
                           // names must be unique: "a-b" and "a.b" would both become "a_b" and
                           // clash.
                           std::string n = i.param.name;
                           for (char& ch : n)
                             if (!isalnum(static_cast<unsigned char>(ch))) ch = '_';
                           return n;
                         });

}  // namespace
}  // namespace vek::e2e
