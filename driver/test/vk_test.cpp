// vk end to end, in a directory of its own holding the examples: building,
// running, what a second run remakes, and every way a command fails.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/time.h>

#include <filesystem>
#include <sstream>

#include "driver/test/workspace.h"

namespace vek::driver {
namespace {

namespace fs = std::filesystem;

TEST(Vk, RunsEveryExampleAsItsExpectationsSay) {
  Workspace w;
  w.copy_examples();
  const std::string dir = std::string(VEK_SOURCE_DIR) + "/tests/e2e/examples";
  int cases = 0;
  for (const auto& e : fs::directory_iterator(dir)) {
    if (e.path().extension() != ".out") continue;
    std::string stem = e.path().stem().string(), base = dir + "/" + stem;
    SCOPED_TRACE(stem);
    std::vector<std::string> args{"run", stem.substr(0, stem.find('@')) + ".vek"};
    std::istringstream words(test::read_file(base + ".args").value_or(""));
    for (std::string a; std::getline(words, a);) args.push_back(a);
    auto r = w.vk(args, test::read_file(base + ".in").value_or(""));
    EXPECT_EQ(r.out, *test::read_file(base + ".out"));
    EXPECT_EQ(r.err, test::read_file(base + ".err").value_or(""));
    EXPECT_EQ(r.status, std::stoi(test::read_file(base + ".status").value_or("0")));
    ++cases;
  }
  EXPECT_GE(cases, 5);
  // No manual step: the calculator's classes were found and compiled.
  auto r = w.vk({"run", "rpn.vek"}, "3 4 + 2 *\n");
  EXPECT_EQ(r.out, "14\n");
  EXPECT_EQ(r.status, 0) << r.err;
}

TEST(Vk, ExitStatusIsTheProgramsHalt) {
  Workspace w;
  w.write("halt3.vek", "MODULE halt3();\nDO HALT 3; END\n");
  auto r = w.vk({"run", "halt3.vek"});
  EXPECT_EQ(r.status, 3) << r.err;
  EXPECT_EQ(r.out + r.err, "");
}

TEST(Vk, CompilesClassesFirstAndLinksDependenciesFirst) {
  Workspace w;
  w.copy_examples();
  auto r = w.vk({"-v", "build", "rpn.vek"});
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.err,
            "vk: vktrn < calc.vek > .vk/calc.o\n"
            "vk: vktrn < rpn.vek > .vk/rpn.o\n"
            "vk: cat $VEKDIR/lib/vek.o $VEKDIR/lib/string.o $VEKDIR/lib/iostream.o .vk/calc.o .vk/rpn.o"
            " | vkld > rpn.vx\n");
  EXPECT_TRUE(test::exists(w.file("CLASSDIR")));
  EXPECT_FALSE(test::exists(w.file("LIBDIR")));       // vk keeps it in .vk
  EXPECT_FALSE(test::exists(w.file(".vk/hello.o")));  // not needed by rpn

  // Nothing changed: no tool runs and no file is written again.
  auto before = w.stamps({"rpn.vx", ".vk/calc.o", ".vk/rpn.o", "CLASSDIR"});
  r = w.vk({"-v", "build", "rpn.vek"});
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(r.err, "");
  EXPECT_EQ(w.stamps({"rpn.vx", ".vk/calc.o", ".vk/rpn.o", "CLASSDIR"}), before);

  // Dates alone decide nothing: a source touched but unchanged is not
  // compiled again.
  struct timeval later[2] = {{2000000000, 0}, {2000000000, 0}};
  ASSERT_EQ(::utimes(w.file("calc.vek").c_str(), later), 0);
  r = w.vk({"-v", "build", "rpn.vek"});
  EXPECT_EQ(r.err, "");

  // Other programs of the directory leave rpn's files up to date.
  ASSERT_EQ(w.vk({"build", "hello.vek"}).status, 0);
  ASSERT_EQ(w.vk({"build", "wc.vek"}).status, 0);
  EXPECT_EQ(w.vk({"-v", "build", "rpn.vek"}).err, "");
}

TEST(Vk, AChangedClassRecompilesItsUsers) {
  Workspace w;
  w.copy_examples();
  ASSERT_EQ(w.vk({"build", "rpn.vek"}).status, 0);
  const std::string five = "1 2 3 4 5 + + + +\n";
  EXPECT_EQ(w.vk({"run", "rpn.vek"}, five).out, "15\n");

  // The stack's room is part of the class: calc and its user rpn.
  w.replace("calc.vek", "PUBLIC CONST ROOM = 16;", "PUBLIC CONST ROOM = 4;");
  auto r = w.vk({"-v", "build", "rpn.vek"});
  EXPECT_EQ(r.err,
            "vk: vktrn < calc.vek > .vk/calc.o\n"
            "vk: vktrn < rpn.vek > .vk/rpn.o\n"
            "vk: cat $VEKDIR/lib/vek.o $VEKDIR/lib/string.o $VEKDIR/lib/iostream.o .vk/calc.o .vk/rpn.o"
            " | vkld > rpn.vx\n");
  EXPECT_EQ(w.vk({"run", "rpn.vek"}, five).out, "line 1: too many numbers\n");

  // Inside a method the class stays as it was: calc alone, then the link.
  w.replace("calc.vek", "\"too many numbers\"", "\"the stack is full\"");
  r = w.vk({"-v", "build", "rpn.vek"});
  EXPECT_EQ(r.err,
            "vk: vktrn < calc.vek > .vk/calc.o\n"
            "vk: cat $VEKDIR/lib/vek.o $VEKDIR/lib/string.o $VEKDIR/lib/iostream.o .vk/calc.o .vk/rpn.o"
            " | vkld > rpn.vx\n");
  EXPECT_EQ(w.vk({"run", "rpn.vek"}, five).out, "line 1: the stack is full\n");

  // A comment changes the source, not the module: no link.
  w.replace("calc.vek", "! The classes", "! Still the classes");
  EXPECT_EQ(w.vk({"-v", "build", "rpn.vek"}).err, "vk: vktrn < calc.vek > .vk/calc.o\n");

  // CLASSDIR lost: calc puts its classes back before rpn needs them.
  ASSERT_EQ(::unlink(w.file("CLASSDIR").c_str()), 0);
  r = w.vk({"-v", "build", "rpn.vek"});
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.err.find("vk: vktrn < calc.vek > .vk/calc.o\n"), 0u) << r.err;
  EXPECT_EQ(w.vk({"-v", "build", "rpn.vek"}).err, "");
}

// A class gains a variable before the one its methods use. A user compiled
// against the old class reserves too little room for its objects, and the
// program prints wrong values without a word; vk recompiles the user.
TEST(Vk, AClassThatGrowsRecompilesItsUserAgainstTheStaleObject) {
  Workspace w;
  w.write("counter.vek",
          "MODULE counter();\n"
          "PUBLIC CLASS counter()\n"
          "  VAR n;\n"
          "  PUBLIC set(v) DO n := v; RETURN 0; END\n"
          "  PUBLIC get() RETURN n;\n"
          "END\n"
          "DO END\n");
  w.write("show.vek",
          "MODULE show(vek, string, counter);\n"
          "OBJECT core[vek], str[string], a[counter], b[counter];\n"
          "VAR text::40;\n"
          "DO\n"
          "  a.set(1);\n"
          "  b.set(2);\n"
          "  str.format(text, \"%D %D\\n\", [(a.get()), (b.get())]);\n"
          "  core.write(1, text, str.length(text));\n"
          "END\n");
  auto r = w.vk({"run", "show.vek"});
  ASSERT_EQ(r.out, "1 2\n") << r.err;
  std::string stale_user = *test::read_file(w.file(".vk/show.o"));

  w.replace("counter.vek", "  VAR n;", "  VAR log[3], n;");
  w.replace("counter.vek", "DO n := v;", "DO log[0] := v; log[1] := v; log[2] := v; n := v;");
  r = w.vk({"-v", "run", "show.vek"});
  EXPECT_EQ(r.out, "1 2\n");
  EXPECT_NE(r.err.find("vk: vktrn < show.vek > .vk/show.o\n"), std::string::npos) << r.err;

  // The fault it saves the program from: the new class with the old user.
  auto stale = link_and_run(
      w, {test::tree() + "/lib/vek.o", test::tree() + "/lib/string.o", w.file(".vk/counter.o")}, stale_user);
  EXPECT_EQ(stale, "2 2\n");
}

TEST(Vk, AFailedBuildLeavesNothingStale) {
  Workspace w;
  w.copy_examples();
  ASSERT_EQ(w.vk({"build", "rpn.vek"}).status, 0);
  ASSERT_EQ(w.vk({"exe", "hello.vek"}).status, 0);
  std::string classdir = *test::read_file(w.file("CLASSDIR"));

  // The compiler's own diagnostics, unchanged, then vk's line.
  w.replace("calc.vek", "RETURN st.pop();", "RETURN st.pop(;");
  test::RunOptions here;
  here.cwd = w.path();
  auto direct = test::run({test::tool("vktrn")}, *test::read_file(w.file("calc.vek")), here);
  ASSERT_EQ(direct.status, 1);
  ASSERT_NE(direct.err, "");
  auto r = w.vk({"build", "rpn.vek"});
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(r.err, direct.err + "vk: compiling calc.vek failed\n");
  EXPECT_FALSE(test::exists(w.file(".vk/calc.o")));
  EXPECT_FALSE(test::exists(w.file("rpn.vx")));
  EXPECT_EQ(*test::read_file(w.file("CLASSDIR")), classdir);
  // And again: a failed source is never taken as up to date.
  EXPECT_EQ(w.vk({"build", "rpn.vek"}).status, 1);

  w.replace("calc.vek", "RETURN st.pop(;", "RETURN st.pop();");
  r = w.vk({"run", "rpn.vek"}, "3 4 + 2 *\n");
  EXPECT_EQ(r.out, "14\n") << r.err;

  // A failed vk exe takes the old executable and program with it.
  w.replace("hello.vek", "DO", "DO x");
  EXPECT_EQ(w.vk({"exe", "hello.vek"}).status, 1);
  EXPECT_FALSE(test::exists(w.file("hello.exe")));
  EXPECT_FALSE(test::exists(w.file("hello.vx")));
}

TEST(Vk, ExeTranslatesAndRefusesWhatVkcgexeCannot) {
  Workspace w;
  w.copy_examples();
  auto r = w.vk({"-v", "exe", "hello.vek"});
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(test::read_file(w.file("hello.exe")).value_or("").substr(0, 2), "MZ");
  EXPECT_NE(r.err.find("vk: vkdpf < .vk/exe/link.vx | vkopt > .vk/exe/prog.vx\n"), std::string::npos)
      << r.err;
  EXPECT_TRUE(r.err.ends_with("vk: vkcgexe < .vk/exe/prog.vx > hello.exe\n")) << r.err;
  EXPECT_EQ(w.vk({"-v", "exe", "hello.vek"}).err, "");

  // Compiled with #debug: refused before anything is made.
  w.write("dbg.vek", "MODULE dbg(vek);\n#debug;\nOBJECT core[vek];\nDO core.write(1, \"hi\\n\", 3); END\n");
  r = w.vk({"exe", "dbg.vek"});
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(
      r.err,
      "vk: dbg.vek is compiled with #debug, which vkcgexe cannot translate; remove the directive to make "
      "dbg.exe\n");
  EXPECT_FALSE(test::exists(w.file("dbg.exe")));
  EXPECT_EQ(w.vk({"run", "dbg.vek"}).out, "hi\n");

  // XMem exists under vkx only: vkcgexe's message, and no big.exe.
  w.write("big.vek", "MODULE big(xmem);\nOBJECT x[xmem];\nDO x.init(); END\n");
  r = w.vk({"exe", "big.vek"});
  EXPECT_EQ(r.status, 1);
  EXPECT_NE(r.err.find("VKCGEXE(1): "), std::string::npos) << r.err;
  EXPECT_TRUE(r.err.ends_with("xmem.x\r\nvk: translating big.exe failed\n")) << r.err;
  EXPECT_FALSE(test::exists(w.file("big.exe")));
  EXPECT_TRUE(test::exists(w.file("big.vx")));
}

// -O: the same steps, vkcgexe with VKCGEXE_IMPROVE=1; without it the
// default code, whatever vk's own environment says.
TEST(Vk, ExeOTranslatesWithTheImprovedCode) {
  Workspace w;
  w.copy_examples();
  ASSERT_EQ(w.vk({"exe", "rpn.vek"}).status, 0);
  const std::string plain = test::read_file(w.file("rpn.exe")).value_or("");
  auto r = w.vk({"-v", "exe", "-O", "rpn.vek"});
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_TRUE(r.err.ends_with("vk: VKCGEXE_IMPROVE=1 vkcgexe < .vk/exe/prog.vx > rpn.exe\n")) << r.err;
  const std::string improved = test::read_file(w.file("rpn.exe")).value_or("");
  EXPECT_EQ(improved.substr(0, 2), "MZ");
  EXPECT_LT(improved.size(), plain.size());
  EXPECT_EQ(w.vk({"-v", "exe", "-O", "rpn.vek"}).err, "");

  test::RunOptions o;
  o.env = {{"VKCGEXE_IMPROVE", "1"}};
  r = w.vk({"-v", "exe", "rpn.vek"}, "", o);
  EXPECT_TRUE(r.err.ends_with("vk: vkcgexe < .vk/exe/prog.vx > rpn.exe\n")) << r.err;
  EXPECT_EQ(test::read_file(w.file("rpn.exe")).value_or(""), plain);
}

// vk profile: the program writes and ends as under vk run; its lines in
// the profile are those of the file, though it was compiled with #debug
// put before them; the debugging build leaves the ordinary one alone.
TEST(Vk, ProfileNamesWhereTheTimeGoes) {
  Workspace w;
  w.copy_examples();
  auto run = w.vk({"run", "sieve.vek", "1000"});
  ASSERT_EQ(run.status, 0) << run.err;
  auto before = w.stamps({"sieve.vx", ".vk/sieve.o"});
  auto r = w.vk({"-v", "profile", "sieve.vek", "1000"});
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(r.out, run.out);
  EXPECT_TRUE(
      r.err.starts_with("vk: { printf '#debug; '; cat sieve.vek; } | vktrn > .vk/debug/sieve.o\n"
                        "vk: cat $VEKDIR/lib/vek.o $VEKDIR/lib/string.o .vk/debug/sieve.o | vkld > "
                        ".vk/debug/sieve.vx\n"))
      << r.err;
  EXPECT_TRUE(
      r.err.ends_with("; most in *sieve* (32.44%), at sieve.vek:32 (21.27%); the profile is in vkdb.prof\n"))
      << r.err;
  std::string prof = test::read_file(w.file("vkdb.prof")).value_or("");
  EXPECT_TRUE(prof.starts_with("Profile of sieve.vx: ")) << prof;
  EXPECT_NE(prof.find("  *sieve* (sieve.vek:16)\n"), std::string::npos) << prof;
  EXPECT_NE(prof.find("  string.nformat\n"), std::string::npos) << prof;
  EXPECT_NE(prof.find("  sieve.vek:32  WHILE (j < n) DO composite::j := 1; j := j + i; END\n"),
            std::string::npos)
      << prof;
  EXPECT_EQ(w.stamps({"sieve.vx", ".vk/sieve.o"}), before);
  EXPECT_EQ(w.vk({"-v", "build", "sieve.vek"}).err, "");
  r = w.vk({"-v", "profile", "sieve.vek", "10"});
  EXPECT_TRUE(r.err.starts_with("vkdb: ")) << r.err;  // nothing made again
}

// vk debug on the calculator: a breakpoint, a local and a global, a step
// into a method of the class that calc.vek declares, the frames with their
// lines.
TEST(Vk, DebugStepsIntoAMethodAndShowsTheFrames) {
  Workspace w;
  w.copy_examples();
  w.write("in.txt", "3 4 +\n");
  auto r = w.vk({"debug", "rpn.vek"},
                "break rpn.vek:27\nrun < in.txt\nprint ch\nprint line\nstep\nnext\nbt\nfinish\ncontinue\n");
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.err, "");
  EXPECT_EQ(r.out,
            "(vkdb) break rpn.vek:27\n"
            "Breakpoint 1 at 0x1643: file rpn.vek, line 27.\n"
            "(vkdb) run < in.txt\n"
            "Starting program: rpn.vx\n"
            "Breakpoint 1, evaluate () at rpn.vek:27\n"
            "27\t      err := c.apply(ch);\n"
            "(vkdb) print ch\n"
            "ch = 43 (0x002b, '+')\n"
            "(vkdb) print line\n"
            "line = \"3 4 +\\n\"\n"
            "(vkdb) step\n"
            "calc.apply (op=43) at calc.vek:33\n"
            "33\t  PUBLIC apply(op) DO VAR a, b;\n"
            "(vkdb) next\n"
            "34\t    IF (st.depth() < 2) RETURN \"missing operand\";\n"
            "(vkdb) bt\n"
            "#0  calc.apply (op=43) at calc.vek:34\n"
            "#1  0x164f in evaluate () at rpn.vek:27\n"
            "#2  0x1755 in *rpn* () at rpn.vek:44\n"
            "(vkdb) finish\n"
            "Run till exit from #0  calc.apply (op=43) at calc.vek:34\n"
            "0x164f in evaluate () at rpn.vek:27\n"
            "27\t      err := c.apply(ch);\n"
            "Value returned is 0 (0x0000, '\\000')\n"
            "(vkdb) continue\n"
            "7\n"
            "Program exited normally.\n");
}

TEST(Vk, EachFailureIsOneLine) {
  struct Case {
    std::vector<std::pair<std::string, std::string>> files;
    std::vector<std::string> args;
    int status;
    std::string err;
  } cases[] = {
      {{}, {"build", "nothere.vek"}, 1, "vk: cannot read nothere.vek: No such file or directory\n"},
      {{{"rpn.vek", "MODULE rpn(vek, calc);\nDO END\n"}},
       {"run", "rpn.vek"},
       1,
       "vk: rpn.vek uses class calc, which no source of this directory declares and which is not "
       "installed\n"},
      {{{"a.vek", "MODULE a(); PUBLIC CLASS stack() END DO END"},
        {"b.vek", "MODULE b(); PUBLIC CLASS stack() END DO END"},
        {"p.vek", "MODULE p(stack); DO END"}},
       {"build", "p.vek"},
       1,
       "vk: class stack is declared by both a.vek and b.vek; keep one of them in this directory\n"},
      {{{"a.vek", "MODULE a(y); PUBLIC CLASS x() END DO END"},
        {"b.vek", "MODULE b(x); PUBLIC CLASS y() END DO END"},
        {"p.vek", "MODULE p(x); DO END"}},
       {"build", "p.vek"},
       1,
       "vk: the classes of a.vek and b.vek need each other\n"},
      {{{"a.vek", "MODULE m(); PUBLIC CLASS x() END DO END"}, {"p.vek", "MODULE m(x); DO END"}},
       {"build", "p.vek"},
       1,
       "vk: a.vek and p.vek are both MODULE m; a module's name must be its own\n"},
      {{}, {}, 2, "vk: no command given (vk --help lists them)\n"},
      {{}, {"debugger", "hello.vek"}, 2, "vk: unknown command debugger (vk --help lists them)\n"},
      {{}, {"debug"}, 2, "vk: debug needs a source: vk debug FILE.vek [ARG...]\n"},
      {{}, {"profile"}, 2, "vk: profile needs a source: vk profile FILE.vek [ARG...]\n"},
      {{}, {"profile", "nothere.vek"}, 1, "vk: cannot read nothere.vek: No such file or directory\n"},
      {{}, {"-x", "build", "hello.vek"}, 2, "vk: unknown option -x (vk --help)\n"},
      {{}, {"build"}, 2, "vk: build needs a source: vk build FILE.vek...\n"},
      {{}, {"run"}, 2, "vk: run needs a source: vk run FILE.vek [ARG...]\n"},
      {{}, {"exe"}, 2, "vk: exe needs a source: vk exe [-O] FILE.vek...\n"},
      {{}, {"exe", "-O"}, 2, "vk: exe needs a source: vk exe [-O] FILE.vek...\n"},
      {{}, {"build", "hello.c"}, 2, "vk: hello.c: not a VEK source (the name must end in .vek)\n"},
      {{}, {"clean", "now"}, 2, "vk: clean takes no operands\n"},
      {{}, {"dos", "hello.txt"}, 2, "vk: hello.txt: not a DOS program (FILE.exe or FILE.com)\n"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::PrintToString(c.args));
    Workspace w;
    for (const auto& [name, text] : c.files) w.write(name, text);
    auto r = w.vk(c.args);
    EXPECT_EQ(r.status, c.status);
    EXPECT_EQ(r.err, c.err);
    EXPECT_EQ(r.out, "");
  }
}

TEST(Vk, FindsItsInstallation) {
  Workspace w;
  w.copy_examples();
  // The installed vk beside the tree's bin/, without VEKDIR.
  test::RunOptions o;
  o.cwd = w.path();
  o.unset = {"VEKDIR"};
  auto r = test::run({test::tree() + "/bin/vk", "run", "hello.vek"}, {}, o);
  EXPECT_EQ(r.out, "hello, world\n") << r.err;
  o.env = {{"VEKDIR", "/nonexistent"}};
  r = test::run({test::tool("vk"), "build", "hello.vek"}, {}, o);
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(r.err, "vk: VEKDIR is /nonexistent, which holds no VEK installation (classes/CLASSNDX)\n");
}

TEST(Vk, WithoutDosboxOnPathDosSaysSo) {
  Workspace w;
  w.copy_examples();
  test::RunOptions o;
  o.env = {{"PATH", "/nonexistent"}};
  const std::string message = "vk: dosbox not found on PATH: install DOSBox to run DOS programs\n";
  auto r = w.vk({"dos", "hello.vek"}, {}, o);
  EXPECT_EQ(r.status, 2);
  EXPECT_EQ(r.err, message);
  EXPECT_FALSE(test::exists(w.file("hello.exe")));  // nothing built for nothing
  ASSERT_EQ(w.vk({"exe", "hello.vek"}, {}, o).status, 0);
  r = w.vk({"dos", "hello.exe"}, {}, o);
  EXPECT_EQ(r.status, 2);
  EXPECT_EQ(r.err, message);
}

TEST(Vk, CleanRemovesWhatVkMade) {
  Workspace w;
  w.copy_examples();
  auto sources = w.listing();
  ASSERT_EQ(w.vk({"build", "rpn.vek"}).status, 0);
  ASSERT_EQ(w.vk({"exe", "hello.vek"}).status, 0);
  ASSERT_EQ(w.vk({"build", "wc.vek"}).status, 0);
  w.write("wc.vx", "my own");  // no longer what vk made
  auto r = w.vk({"clean"});
  EXPECT_EQ(r.status, 0) << r.err;
  auto after = sources;
  after.push_back("wc.vx");
  std::sort(after.begin(), after.end());
  EXPECT_EQ(w.listing(), after);
  EXPECT_EQ(w.vk({"clean"}).status, 0);
}

TEST(Vk, HelpAndVersion) {
  Workspace w;
  auto r = w.vk({"--help"});
  EXPECT_EQ(r.status, 0);
  EXPECT_TRUE(r.out.starts_with("Usage: vk [-v] COMMAND [OPERAND...]\n")) << r.out;
  for (const char* verb : {"build", "run", "debug", "profile", "exe", "dos", "clean"})
    EXPECT_NE(r.out.find(std::string("  vk ") + verb), std::string::npos) << verb;
  r = w.vk({"--version"});
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(r.out, "vk 1.0 (Vcode 7)\n");
}

}  // namespace
}  // namespace vek::driver
