// The command line: the usage and help texts and the rules that lead to
// them.
#include <gtest/gtest.h>

#include "classmgr/test/support.h"

using namespace vek::classmgr::test;
namespace t = vek::test;

namespace {

const std::string kUsage =
    "Usage:\tvkcm -m [-o file] [file]\r\n"
    "\tvkcm -l [-o file] [file]\r\n"
    "\tvkcm -n baseclass [-o file] [file]\r\n"
    "\tvkcm {-x class | -s} [-qf] [file]\r\n"
    "\tvkcm {-i |-u} class [-q] [-b dir]\r\n"
    "\tvkcm [-?h]\r\n";

// Built from kUsage, which must stay defined above it: these objects are initialised in the order
// of their definitions.
const std::string kHelp = "\r\n" + kUsage +
                          "\r\n"
                          "-m      make class directory\r\n"
                          "-l      list class directory\r\n"
                          "-n base create class index entry for 'base'\r\n"
                          "-s      extract all directories (split)\r\n"
                          "-x clss extract directory of class 'clss'\r\n"
                          "-i clss install class\r\n"
                          "-u clss uninstall class\r\n"
                          "-b dir  define VEK base directory for -i and -u\r\n"
                          "-o file store output in 'file'\r\n"
                          "-f      overwrite existing directories\r\n"
                          "-q      quiet mode (don't report errors)\r\n"
                          "\r\n";

struct Case {
  const char* what;
  std::vector<std::string> args;
};

TEST(CommandLine, UsageOnStandardError) {
  // Letters may share a word, so the z of "-lz" is read as an option. The first file ends the
  // options: a -q after it counts as a second file, and that is the error.
  const Case cases[] = {
      {"no arguments", {}},
      {"no mode", {"-q", "-f"}},
      {"unknown letter", {"-lz"}},
      {"unknown letter after a file", {"-m", "x", "-z"}},
      {"missing class of -x", {"-x"}},
      {"missing base of -n", {"-qn"}},
      {"missing output file", {"-m", "-o"}},
      {"missing base directory", {"-i", "io", "-b"}},
      {"two files", {"-l", "a", "b"}},
      {"options end at the first file", {"-l", "a", "-q"}},
      {"file with -i", {"-i", "io", "CLASSDIR"}},
      {"file with -u", {"-uio", "x"}},
      {"-o with -x", {"-x", "io", "-o", "out"}},
      {"-o with -s", {"-o", "out", "-s"}},
      {"-o with -s as the last mode", {"-o", "out", "-l", "-s"}},
  };
  for (const Case& c : cases) {
    t::TempDir dir;
    t::write_file(dir.file("a"), "CDIR");
    auto r = vkcm(c.args, {}, dir.path());
    EXPECT_EQ(r.status, 1) << c.what;
    EXPECT_EQ(r.out, "") << c.what;
    EXPECT_EQ(r.err, kUsage) << c.what;
    // The directory is new for each case, and three cases name "out" as their output: the command
    // line must be refused before an output file is made.
    EXPECT_FALSE(t::exists(dir.file("out"))) << c.what;
  }
}

// Help ends the parsing at once: "-l -h a b" has one file too many and "-? -o" lacks its file
// name, yet both print the help and exit with 0.
TEST(CommandLine, HelpOnStandardOutput) {
  // Nothing after the help letter counts, not even a wrong letter.
  for (auto args : std::vector<std::vector<std::string>>{
           {"-h"}, {"-?"}, {"-qh"}, {"-l", "-h", "a", "b"}, {"-hz"}, {"-?", "-o"}}) {
    auto r = vkcm(args);
    EXPECT_EQ(r.status, 0) << args[0];
    EXPECT_EQ(r.out, kHelp) << args[0];
    EXPECT_EQ(r.err, "") << args[0];
  }
}

TEST(CommandLine, ArgumentsInTheSameWordOrTheNext) {
  // A directory of two classes: -x takes "io" from its own word, -o from
  // the next; the last mode wins and takes the last class.
  t::TempDir dir;
  t::write_file(dir.file("CLASSDIR"), cdir(compiled_class("io", "io") + compiled_class("str", "string")));
  // In "-qxstr" the q takes no argument, so x follows in the same word and takes the rest, "str",
  // as its class. The later "-xio" replaces it, so io.dir must appear and str.dir must not.
  auto r = vkcm({"-qxstr", "-xio", "CLASSDIR"}, {}, dir.path());
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_TRUE(t::exists(dir.file("io.dir")));
  EXPECT_FALSE(t::exists(dir.file("str.dir")));

  // -l replaces the mode set by -x, and -o takes the next word whatever it looks like. The listing
  // therefore goes to a file named "-x" and standard output stays empty.
  r = vkcm({"-x", "io", "-l", "-o", "-x", "CLASSDIR"}, {}, dir.path());
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.out, "");
  auto listing = t::read_file(dir.file("-x"));
  ASSERT_TRUE(listing);
  // Six columns of size, six of value, a blank and the first letter of "io" make 14 characters;
  // the value 0xFFFF is listed as -1.
  EXPECT_EQ(listing->substr(0, 14), "     2    -1 i");
}

TEST(CommandLine, FilesThatCannotBeOpened) {
  t::TempDir dir;
  auto r = vkcm({"-l", "missing"}, {}, dir.path());
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(r.err, error("cannot open: missing"));

  // Empty input is a valid text for -m, so the output file is the only cause of failure here.
  r = vkcm({"-m", "-o", "no/such/dir/out"}, "", dir.path());
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(r.err, error("cannot create: no/such/dir/out"));
}

TEST(CommandLine, AnEmptyFileArgumentReadsStandardInput) {
  auto r = vkcm({"-l", ""}, cdir({{"c", 1, 2, CLSS}}));
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.out, "     2     1 c\tCLSS\r\n");
}

TEST(CommandLine, OutputThatCannotBeWritten) {
  t::TempDir dir;
  t::write_file(dir.file("d"), cdir({{"c", 1, 2, CLSS}}));
  t::RunOptions in_dir;
  in_dir.cwd = dir.path();
  // A closed pipe is refused output like a full disk, not a signal.
  for (t::Output output : t::kRefusingOutputs) {
    // The listing is written by the run itself, the help before a run starts; both paths must end
    // in the same message and status.
    for (std::vector<std::string> args : {std::vector<std::string>{"-l", "d"}, {"-h"}}) {
      in_dir.output = output;
      args.insert(args.begin(), t::tool("vkcm"));
      auto r = t::run(args, {}, in_dir);
      const std::string what = args[1] + (output == t::Output::FullDisk ? " full" : " gone");
      EXPECT_FALSE(r.signaled) << what;
      EXPECT_EQ(r.status, 1) << what;
      EXPECT_EQ(r.err, error("file write error")) << what;
    }
  }
}

}  // namespace
