// The routines of the native core, run under DOSBox: VEK programs (in
// programs/) compiled against the tree, translated by vkcgexe and run in
// one DOSBox start, each with an exact command tail.
#include <gtest/gtest.h>

#include <map>
#include <span>
#include <vector>

#include "tests/harness/harness.h"
#include "runtime/core/test/native/native.h"
#include "tests/e2e/programs.h"

namespace vek::native {
namespace {

using test::escaped;

struct Case {
  const char* name;
  const char* program;  // programs/NAME.vek, or examples/NAME.vek
  std::string tail;     // the command tail at PSP:81h
  bool squeeze = false;
  std::string out, err;
  int status = 0;
};

// What a call that finds no word or variable shows: -1 and buf as it was.
const std::string kUntouched = " -1 [untouched]";
std::string untouched(int n) {
  std::string s;
  while (n-- > 0) s += kUntouched;
  return s;
}

const Case kCases[] = {
    {"bpw_blocks_newline_cvalist", "blocks", "", false,
     "bpw 2\n"
     "copy up 1 0 [00123456789]\n"
     "copy down 1 0 [1234567899]\n"
     "copy up 3 [0120123456]\n"
     "copy down 3 [3456789789]\n"
     "copy same, none [0123456789]\n"
     "copy apart [0123456789abc]\n"
     "comp 122 -2 2 -128 20 0 0 0\n"
     "fill 0 [AAA] [AAA] 41 FF FF 00\n"
     "scan 1 1 2 -1 -1 -1\n"
     "newline -1 0D 0A 00 33\n"
     "cvalist 0 1 2 3 / 1 2 6\n"
     "cvalist 0 7 8 9 / 7 8 9\n"
     "cvalist 0 0 8 9 / 7 8 9\n",
     "", 0},
    // Without words, every call leaves buf alone.
    {"getarg_empty_tail", "args", "", false, untouched(8) + "\n" + untouched(5) + "\n", "", 0},
    {"getarg_blanks_and_tabs_only", "args", " \t  \t ", false, untouched(8) + "\n" + untouched(5) + "\n", "",
     0},
    // Word 1 is the first word after the program name; sizes cut.
    {"getarg_words_and_cuts", "args", " abcde abc", false,
     untouched(2) + " 5 [abcde] 3 [abc]" + untouched(4) + "\n" +
         " 3 [abc] 3 [abc] 0 [] 0 [untouched] 0 [untouched]\n",
     "", 0},
    {"getarg_runs_of_separators", "args", "  one \t two\tthree  ", false,
     untouched(2) + " 3 [one] 3 [two] 5 [three]" + untouched(3) + "\n" +
         " 3 [one] 3 [two] 0 [] 0 [untouched] 0 [untouched]\n",
     "", 0},
    {"getarg_quotes_mean_nothing", "args", " \"a b\" c", false,
     untouched(2) + " 2 [\"a] 2 [b\"] 1 [c]" + untouched(3) + "\n" +
         " 2 [\"a] 2 [b\"] 0 [] 0 [untouched] 0 [untouched]\n",
     "", 0},
    {"getarg_long_word", "args", " " + std::string(40, 'x'), false,
     untouched(2) + " 31 [" + std::string(31, 'x') + "]" + untouched(5) + "\n" + " 3 [xxx]" + kUntouched +
         " 0 [] 0 [untouched] 0 [untouched]\n",
     "", 0},
    // The environment of DOSBox: PATH and COMSPEC.
    {"getenv_exact_names_and_cuts", "env", "", false,
     "COMSPEC 32 14 [Z:\\COMMAND.COM]\n"
     "PATH 32 3 [Z:\\]\n"
     "comspec 32 -1 [untouched]\n"
     "COMSPE 32 -1 [untouched]\n"
     "COMSPECS 32 -1 [untouched]\n"
     "PAT 32 -1 [untouched]\n"
     "ATH 32 -1 [untouched]\n"
     " 32 -1 [untouched]\n"
     "Z:\\ 32 -1 [untouched]\n"
     "COMSPEC 4 3 [Z:\\]\n"
     "COMSPEC 1 0 []\n"
     "COMSPEC 0 0 [untouched]\n"
     "COMSPEC -1 0 [untouched]\n",
     "", 0},
    {"files_in_the_mounted_directory", "files", "", false,
     "create -1 16\n"
     "seek 0 0 0 4 [0123]\n"
     "seek 2 1 0 2 [67]\n"
     "seek 0 2 0 0\n"
     "seek 10 3 0 3 [678]\n"
     "seek 3 2 0 3 [def]\n"
     "seek 0 3 0 0\n"
     "seek how -1 -1\n"
     "write 0 0 5 [01234]\n"
     "close 0 -1\n"
     "missing -1 -1 -1\n"
     "modes -1 -1 -1 F.TMP 5 [01234]\n"
     "mode 2 2 F.TMP 5 [ab234]\n"
     "mode 3 2 0 3 [4cd] F.TMP 7 [ab234cd]\n"
     "mode 0 -1 7 [ab234cd]\n"
     "mode 1 -1 F.TMP 0\n"
     "rename 0 F.TMP -1 H.TMP 0\n"
     "rename onto -1 G.TMP 1 [g] H.TMP 0\n"
     "rename missing -1 I.TMP -1\n"
     "remove 0 -1 0 H.TMP -1 G.TMP -1\n"
     "bad handle -1 -1 -1 -1\n",
     "", 0},
    // Distances from 32768 up are unsigned, forward and back alike.
    {"seek_unsigned_distances", "seeks", "", false, "seek 0 40 0 60 0 20 0 19 0 65 0 32 0 4 0 37\n", "", 0},
    {"registers_kept", "preserve", " word", false, "..................done\n", "", 0},
    // Init: the memory block cannot grow to a full data segment.
    {"hello", "hello", "", false, "hello, world\n", "", 0},
    {"memory_allocation_problem", "hello", "", true, "", "memory allocation problem\r\n", 255},
    // DOS leaves the memory behind the loaded image as it was: the
    // translated program clears its uninitialised data itself, so it reads
    // as zeros (as VEC promises) although the cases run in memory full of
    // 0xFF bytes.
    {"uninitialised_data_in_dirty_memory", "bss", "", false, "non-zero 0\n", "", 0},
};

// A program of programs/ (or of the examples) compiled against the tree,
// linked and translated.
Exe build(const std::string& program) {
  e2e::Case c;
  c.program = program;
  c.module_dir = VEK_TEST_SOURCE_DIR "/programs";
  c.source = c.module_dir + "/" + program + ".vek";
  if (!test::exists(c.source)) c.source = VEK_SOURCE_DIR "/examples/" + program + ".vek";
  c.link = e2e::link_line(test::read_file(c.source).value_or(""));
  test::TempDir dir;
  e2e::Built b = e2e::build(c, dir.path(), test::tree());
  if (!b.ok) return {false, {}, b.log};
  return translate(b.program, dir.path());
}

// Runs the cases in one DOSBox start, with free memory holding `fill`, and
// checks what each did.
void run_cases(std::span<const Case> cases, unsigned char fill = 0) {
  std::vector<dosbox::Program> batch;
  std::map<std::string, Exe> built;
  for (const Case& c : cases) {
    if (!built.count(c.program)) built[c.program] = build(c.program);
    Spawn how;
    how.tail = c.tail;
    how.squeeze = c.squeeze;
    how.fill = fill;
    batch.push_back(spawned(built[c.program].image, how));
  }
  auto ran = dosbox::run_batch(batch, {.timeout_seconds = 30});
  ASSERT_TRUE(ran.ok()) << ran.failure;
  for (size_t i = 0; i < cases.size(); ++i) {
    const Case& c = cases[i];
    SCOPED_TRACE(c.name);
    const Exe& exe = built[c.program];
    if (!exe.ok) {
      ADD_FAILURE() << exe.log;
      continue;
    }
    Run r = outcome(ran.results[i]);
    EXPECT_TRUE(r.finished);
    EXPECT_TRUE(r.problem.empty()) << r.problem;
    EXPECT_EQ(escaped(r.out), escaped(c.out));
    EXPECT_EQ(escaped(r.err), escaped(c.err));
    EXPECT_EQ(r.status, c.status);
  }
}

class Routine : public ::testing::Test {
 protected:
  void SetUp() override {
    if (dosbox::skip_requested()) GTEST_SKIP() << "VEK_NO_DOSBOX=1";
  }
};

TEST_F(Routine, EveryCaseInOneDosboxStart) { run_cases(kCases, 0xFF); }

}  // namespace
}  // namespace vek::native
