// Every message of vksdfmt, the usage text, and what is left behind.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <csignal>
#include <filesystem>
#include <thread>

#include "sdfmt/test/sdfmt.h"

namespace {

using namespace vek::sdfmt::test;
using vek::test::escaped;
using vek::test::TempDir;

// Compared whole with standard error, so a change to the tool's usage text has to be made here as
// well. The empty string at the end stands for the empty line that closes the text.
const std::string kUsage = lines({
    "Usage: vksdfmt [-befior[r[r]]stx[x]HS] [-h#] [-l#] [-k file]",
    "              [-C b t l] [-F attr] [-T h d b] [-Y style]",
    "-b        print banner (generator message)",
    "-e        generate embeddable document (without TOC)",
    "-f        generate HTML frame (HTML,HEAD,BODY,etc)",
    "-h N      start H2 numbering at N",
    "-i        indent document (with -r)",
    "-k file   generate HTML keywords from 'file'",
    "-l len    set line length to len (with -r, default=64)",
    "-o        omit the first subheading of each section",
    "-r        re-format SD, do not generate HTML",
    "-rr[r]    more -r's re-format harder",
    "-s        generate short section anchor names",
    "-t        generate title (H1 heading)",
    "-x        explode the document into separate HTML files",
    "-xx       explode harder",
    "-C B T L  use these colors for Background, Text, Links",
    "-F attr   use this font Attribute for standout text (-S)",
    "-H        generate table headings",
    "-S        convert all-upper-case words to standout",
    "-T H D B  use these colors for table Headings, Data, Borders",
    "-Y style  add this CSS Style element to HTML header",
    "",
});

// Hides the Case of sdfmt.h inside this file. Here the last field is the expected standard error;
// the braces passed to check() further down fill the other kind, whose last field is the expected
// output.
struct Case {
  const char* what;
  std::vector<std::string> args;
  std::string input;
  std::string err;
};

// Runs a case that has to fail with exactly this message and status 1. Standard output is not
// looked at but handed back, since only some callers have a rule for it.
vek::test::RunResult check_failure(const Case& c, const std::string& dir = {}) {
  auto r = vksdfmt(c.args, c.input, dir);
  EXPECT_EQ(r.err, c.err) << c.what << "\n" << escaped(r.err);
  EXPECT_EQ(r.status, 1) << c.what;
  return r;
}

// A title and a heading of each text, the number word in front.
std::string headings(const std::vector<std::string>& texts, const std::string& word = "1)") {
  // The two line ends in front of the word are two empty lines, which is what makes the next line
  // a heading.
  std::string d = "T\n";
  for (const std::string& t : texts) d += "\n\n" + word + " " + t + "\n";
  return d;
}
// n headings with the text "S"; pass "1" as the word to get subsections in place of sections.
std::string headings(int n, const std::string& word = "1)") {
  return headings(std::vector<std::string>(static_cast<size_t>(n), "S"), word);
}

// A bad command line gives the usage text and no output, wherever in it the bad part stands. In
// "-hl" with the single word "3", the h takes the 3 and nothing is left for the l.
TEST(Messages, UsageForBadCommandLines) {
  const Case cases[] = {
      {"an unknown letter", {"-e", "-q"}, "T\n", kUsage},
      {"a known letter after an unknown one", {"-zb"}, "T\n", kUsage},
      {"-h without its number", {"-h"}, "T\n", kUsage},
      {"-C with two of its three colours", {"-C", "a", "b"}, "T\n", kUsage},
      {"the second of two letters with arguments misses its word", {"-hl", "3"}, "T\n", kUsage},
      {"a word that is no option", {"-e", "file.sd"}, "T\n", kUsage},
  };
  for (const Case& c : cases) EXPECT_EQ(check_failure(c).out, "") << c.what;
  // Letters with arguments take the following words in turn.
  auto r = vksdfmt({"-rrhl", "3", "12"}, doc({"T", "aaaa bbbb cccc"}));
  // h takes 3 and l takes 12. "aaaa bbbb" is 9 bytes long, and " cccc" would make it 14, so the
  // third word moves to the next line.
  EXPECT_EQ(r.out, lines({"T", "aaaa bbbb", "cccc"}));
}

// The message repeats the word as it was given: nothing follows the colon and blank for an empty
// one, and " 3" shows two blanks. 65600 is 65536 + 64, so kept in 16 bits it would turn into the
// valid length 64; it has to be refused before any narrowing.
TEST(Messages, NumericOptions) {
  // A number that would wrap or make odd page names is refused.
  const Case cases[] = {
      {"-h of letters", {"-h", "abc"}, "T\n", message("-h needs a number from 0 to 99: abc")},
      {"-h too big", {"-x", "-h", "99999"}, "T\n", message("-h needs a number from 0 to 99: 99999")},
      {"-h one too big", {"-h", "100"}, "T\n", message("-h needs a number from 0 to 99: 100")},
      {"-h negative", {"-s", "-h", "-1"}, headings(1), message("-h needs a number from 0 to 99: -1")},
      {"-h empty", {"-h", ""}, "T\n", message("-h needs a number from 0 to 99: ")},
      {"-h a number and more", {"-h", "3x"}, "T\n", message("-h needs a number from 0 to 99: 3x")},
      {"-h with a blank", {"-h", " 3"}, "T\n", message("-h needs a number from 0 to 99:  3")},
      {"-l of letters", {"-rr", "-l", "abc"}, "T\n", message("-l needs a number from 1 to 254: abc")},
      {"-l zero", {"-rr", "-l", "0"}, "T\n", message("-l needs a number from 1 to 254: 0")},
      {"-l too long", {"-rr", "-l", "255"}, "T\n", message("-l needs a number from 1 to 254: 255")},
      {"-l wrapping", {"-l", "65600"}, "T\n", message("-l needs a number from 1 to 254: 65600")},
      {"-l in a word of letters",
       {"-rrhl", "3", "-2"},
       "T\n",
       message("-l needs a number from 1 to 254: -2")},
      // The first refused value ends the reading of the command line.
      {"before a bad letter", {"-h", "x", "-q"}, "T\n", message("-h needs a number from 0 to 99: x")},
  };
  // A refused number must stop the run before anything is written.
  for (const Case& c : cases) EXPECT_EQ(check_failure(c).out, "") << c.what;
  // The ends of the ranges.
  check({"-h 0", {"-e", "-h", "0"}, headings(1), lines({"<H2><A name=\"0.1\">0.1 S</A></H2>"})});
  // A leading zero is allowed and does not mean octal: "099" is 99.
  check({"-h 99", {"-e", "-h", "099"}, headings(1), lines({"<H2><A name=\"99.1\">99.1 S</A></H2>"})});
  check({"-l 1", {"-rr", "-l", "1"}, doc({"T", "a b"}), lines({"T", "a", "b"})});
  // 126 + 1 + 126 is 253 bytes, and " c" makes 255, one more than the longest line allowed, so the
  // "c" has to wrap.
  const std::string words = std::string(126, 'a') + " " + std::string(126, 'b') + " c";
  check({"-l 254",
         {"-rr", "-l", "254"},
         doc({"T", words}),
         lines({"T", std::string(126, 'a') + " " + std::string(126, 'b'), "c"})});
}

TEST(Messages, Limits) {
  std::vector<std::string> styles;
  // Sixteen styles are the most that fit; the next insert adds the seventeenth, for the first case
  // below.
  for (int i = 0; i < 16; ++i) styles.insert(styles.end(), {"-Y", "s"});
  EXPECT_EQ(vksdfmt(styles, "T\n").status, 0);
  styles.insert(styles.end(), {"-Y", "s"});
  // Each entry takes its text and a NUL: "1.1 " and 251 letters make 256
  // bytes, as do "1.10 " and 250; 32 such entries fill the 8192 bytes.
  std::vector<std::string> full(9, std::string(251, 'w'));
  // resize() keeps the first nine texts of 251 letters, for 1.1 to 1.9, and adds shorter ones for
  // 1.10 to 1.32, whose numbers are a byte longer.
  full.resize(32, std::string(250, 'w'));
  std::vector<std::string> over = full;
  // One letter more in the last entry makes 8193 bytes, the smallest excess there can be.
  over.back() += 'w';
  const Case cases[] = {
      {"a seventeenth style", styles, "T\n", message("too many styles")},
      {"a 129th heading", {}, headings(129), message("too many headers")},
      {"headings whose texts pass 8192 bytes", {}, headings(over), message("out of space for index")},
      {"a 36th section with -s", {"-s"}, headings(36), message("too many sections or topics")},
      {"a first section number of 36 with -s",
       {"-s", "-e", "-h", "36"},
       headings(1),
       message("too many sections or topics")},
      {"a 36th subsection with -s", {"-s"}, headings(36, "1"), message("too many sections or topics")},
      {"a word of 256 letters",
       {"-e"},
       "T\n" + std::string(256, 'w') + "\n",
       message("word too long (htmlize)")},
      {"a word of 52 ampersands is 260 bytes of HTML",
       {"-e"},
       "T\nx " + std::string(52, '&') + "\n",
       message("word too long (htmlize)")},
      {"standout makes a word longer",
       {"-e", "-S", "-F", std::string(250, 'f')},
       "T\nABC\n",
       message("word too long (htmlize)")},
  };
  // The cases sit one step past a limit where they can. With -s a number has to be one character
  // of 0-9A-Z, which ends at 35, so 36 has none. A word may take 255 bytes of HTML: an ampersand
  // becomes five, so 51 of them just fit and 52 do not. In the standout case the three letters are
  // short, but the FONT tag with its 250 bytes counts as part of the word.
  for (const Case& c : cases) check_failure(c);
  // Just within the limits.
  const std::pair<std::vector<std::string>, std::string> fits[] = {
      {{}, headings(128)},
      {{}, headings(full)},
      {{"-e"}, headings(129)},  // no table of contents, no index
      {{"-s"}, headings(35)},
      {{"-e"}, "T\n" + std::string(255, 'w') + "\n"},
      {{"-e"}, "T\n" + std::string(51, '&') + "\n"},
  };
  for (const auto& [args, input] : fits) {
    auto r = vksdfmt(args, input);
    // The message is printed with a failure because it names the limit that was hit.
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.err, "");
  }
}

TEST(Messages, AFailureLeavesNoOutputBehindTheTableOfContents) {
  // The long word comes last, after three good headings, so there is plenty that could have been
  // written by then. The line reaches the tool in pieces of 256 bytes, and the first piece alone
  // is one byte too long for a word.
  auto r = vksdfmt({}, headings(3) + std::string(300, 'w'));
  EXPECT_EQ(r.out, "");
  EXPECT_EQ(r.err, message("word too long (htmlize)"));
  // Nor a head cut where it failed, however long it had become.
  TempDir d;
  std::string keywords;
  // Each line becomes about 60 bytes of HTML, so the head is well over two thousand bytes long
  // before the failure comes. A head written out in smaller portions would show up in the output.
  for (int i = 0; i < 40; ++i) keywords += "a good line of keywords, " + std::to_string(i) + "\n";
  vek::test::write_file(d.file("good"), keywords);
  // The same good lines with a bad one behind them, so the failure comes after much of the head is
  // made.
  vek::test::write_file(d.file("bad"), keywords + std::string(256, 'k') + "\n");
  const Case heads[] = {
      {"a word of the title",
       {"-f"},
       std::string(256, 'w') + "\n\n\n1) S\n",
       message("word too long (htmlize)")},
      {"the title heading",
       {"-t"},
       "T " + std::string(52, '&') + "\n\n\n1) S\n",
       message("word too long (htmlize)")},
      {"a keyword line", {"-f", "-k", "bad"}, headings(1), message("word too long (htmlize)")},
      {"a word of the banner",
       {"-fb", "-k", "good", "-Y", std::string(300, 'y')},
       headings(1),
       message("word too long (htmlize)")},
  };
  // The banner repeats the command line, so the 300 letters given to -Y are a word that is too
  // long there.
  for (const Case& c : heads) EXPECT_EQ(check_failure(c, d.path()).out, "") << c.what;
  // Without one, what was written stays written.
  r = vksdfmt({"-e"}, doc({"T", "before", std::string(260, 'w')}));
  // With -e the lines go out as they are read. The paragraph is cut off where the long word came,
  // without its closing tag.
  EXPECT_EQ(r.out, lines({"<P>", "before"}));
}

TEST(Messages, KeywordFile) {
  check_failure({"a keyword file that does not exist",
                 {"-f", "-k", "none"},
                 "T\n",
                 message("could not open keyword file")});
  TempDir d;
  // Under Linux a directory can be opened for reading without an error, so looking at the result
  // of the open alone would not give this message.
  std::filesystem::create_directory(d.file("dir"));
  check_failure({"a directory", {"-f", "-k", "dir"}, "T\n", message("could not open keyword file")},
                d.path());
}

TEST(WorkFile, WhatStandsAtItsPath) {
  // A directory in the way.
  TempDir d;
  std::filesystem::create_directory(d.file("vksdfmt.tmp"));
  check_failure({"a directory", {}, "T\n", message("cannot create workfile (vksdfmt.tmp)")}, d.path());
  // The failed run must not clean up something it did not create.
  EXPECT_TRUE(std::filesystem::is_directory(d.file("vksdfmt.tmp")));

  // A symbolic link is neither followed nor removed.
  TempDir l;
  // The target does not exist. Following the link would create it, which the last check of this
  // block would notice.
  std::filesystem::create_symlink(l.file("target"), l.file("vksdfmt.tmp"));
  check_failure({"a symbolic link", {}, "T\n", message("cannot create workfile (vksdfmt.tmp)")}, l.path());
  EXPECT_TRUE(std::filesystem::is_symlink(l.file("vksdfmt.tmp")));
  EXPECT_FALSE(vek::test::exists(l.file("target")));

  // A plain file of ours left by an earlier run is replaced, and removed.
  TempDir s;
  vek::test::write_file(s.file("vksdfmt.tmp"), "stale");
  // The heading gives the run a table of contents, and with it a need for the work file.
  auto r = vksdfmt({}, doc({"T", "", "", "1) S"}), s.path());
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(r.out.find("stale"), std::string::npos);
  EXPECT_EQ(entries(s.path()), std::vector<std::string>{});
}

TEST(WorkFile, OnlyForATableOfContents) {
  // A directory at the path harms no run that needs no work file.
  TempDir d;
  std::filesystem::create_directory(d.file("vksdfmt.tmp"));
  // -e drops the table of contents and the -r forms write no HTML, so none of them has a reason to
  // touch the path.
  for (const char* option : {"-e", "-r", "-rrr"})
    EXPECT_EQ(vksdfmt({option}, "T\n", d.path()).status, 0) << option;
}

// A run of vksdfmt that the test steps into: the document goes through a
// pipe, and `between` runs once `first` is written and the work file
// exists.
struct Steps {
  // Opened by the child before it changes directory.
  const char* out = "/dev/null";  // standard output
  std::string first = {}, rest = {};
  // A plain function pointer, so a lambda given here cannot capture anything. When it is null, the
  // rest is written at once, without waiting for the work file.
  void (*between)(const std::string& dir, pid_t pid) = nullptr;
  bool dir_gone = false;  // the directory is removed before the tool starts
};

struct Ended {
  // It is also -1 when the pipe could not be made or a write to it failed.
  int status;  // -1 when the tool did not exit
  std::string err;
};

// Starts the tool without arguments, in dir, with its input on a pipe that the test holds open.
// The tool therefore cannot finish before the rest is written and the pipe is closed, and in
// between its files can be changed or a signal sent.
Ended run_in_steps(const std::string& dir, const Steps& steps) {
  // Writing to a tool that has ended must not end the test.
  signal(SIGPIPE, SIG_IGN);
  int in[2];
  if (pipe(in) != 0) return {-1, "pipe"};
  // Beside the directory, not in it: the directory has to stay empty for rmdir() and for the
  // checks of its entries.
  const std::string err_path = dir + ".err";
  pid_t pid = fork();
  if (pid == 0) {
    // An ignored signal stays ignored across execl(), so without this the tool would start with
    // the test's setting in place of the default.
    signal(SIGPIPE, SIG_DFL);
    dup2(in[0], 0);
    close(in[0]);
    // With its own copy of the write end open, the tool would never see the end of its input.
    close(in[1]);
    int o = open(steps.out, O_WRONLY | O_CREAT | O_TRUNC, 0600);
    int e = open(err_path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    // 126 and 127 differ from the tool's 0 and 1, so a failed setup cannot pass for a result.
    // _exit() keeps the child from running the test program's exit handlers and flushing its
    // buffers a second time.
    if (o < 0 || e < 0 || chdir(dir.c_str()) != 0) _exit(126);
    // Comes after chdir(), so the tool starts in a directory that no longer has a name.
    if (steps.dir_gone && rmdir(dir.c_str()) != 0) _exit(126);
    dup2(o, 1);
    dup2(e, 2);
    std::string tool = vek::test::tool("vksdfmt");
    execl(tool.c_str(), tool.c_str(), static_cast<char*>(nullptr));
    _exit(127);
  }
  // Once the tool has ended no reader is left, and a write fails at once rather than filling the
  // pipe.
  close(in[0]);
  bool ok = write(in[1], steps.first.data(), steps.first.size()) == static_cast<ssize_t>(steps.first.size());
  if (steps.between) {
    // Waits at most 500 times 10 ms, five seconds. After that `between` runs all the same, and the
    // checks of the test show what is missing.
    for (int i = 0; i < 500 && !vek::test::exists(dir + "/vksdfmt.tmp"); ++i)
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    steps.between(dir, pid);
  }
  ok = ok && write(in[1], steps.rest.data(), steps.rest.size()) == static_cast<ssize_t>(steps.rest.size());
  // This is the end of the input for the tool. It has to come before waitpid(), or both would wait
  // for each other.
  close(in[1]);
  int status = 0;
  waitpid(pid, &status, 0);
  Ended ended{ok && WIFEXITED(status) ? WEXITSTATUS(status) : -1,
              vek::test::read_file(err_path).value_or("")};
  std::filesystem::remove(err_path);
  return ended;
}

TEST(WorkFile, DirectoryGone) {
  TempDir parent;
  const std::string dir = parent.file("run");
  std::filesystem::create_directory(dir);
  // Only an empty directory can be removed this way, so nothing may be put into it before.
  Ended e = run_in_steps(dir, {.first = "T\n", .dir_gone = true});
  EXPECT_EQ(e.status, 1);
  EXPECT_EQ(e.err, message("cannot create workfile (vksdfmt.tmp)"));
}

TEST(WorkFile, ReplacedDuringTheRun) {
  TempDir parent;
  const std::string dir = parent.file("run");
  std::filesystem::create_directory(dir);
  // Outside the run's directory, so that the output is not among the files the tool works beside.
  const std::string out = parent.file("out");
  Ended e = run_in_steps(dir, {.out = out.c_str(),
                               .first = "T\n\n\n1) S\n",
                               .rest = "text\n",
                               .between = [](const std::string& d, pid_t) {
                                 // Removing and writing anew makes a different file under the same
                                 // name, while the tool may still hold the old one open. It has to
                                 // notice this when it wants the body back.
                                 std::filesystem::remove(d + "/vksdfmt.tmp");
                                 vek::test::write_file(d + "/vksdfmt.tmp", "someone else's");
                               }});
  EXPECT_EQ(e.status, 1);
  EXPECT_EQ(e.err, message("cannot re-open vksdfmt.tmp"));
  // The file that took its place is not the tool's to remove.
  EXPECT_EQ(vek::test::read_file(dir + "/vksdfmt.tmp"), "someone else's");
}

// Carries the signal's number into the lambda below, which cannot capture it.
int g_signal;

TEST(WorkFile, RemovedWhenInterrupted) {
  TempDir parent;
  const std::string dir = parent.file("run");
  std::filesystem::create_directory(dir);
  // The directory is used again for each signal, so every round has to leave it without a work
  // file.
  for (int sig : {SIGINT, SIGTERM, SIGHUP}) {
    g_signal = sig;
    // The result is ignored: only the file counts here, not how the tool ended.
    run_in_steps(dir, {.first = "T\n", .between = [](const std::string& d, pid_t pid) {
                         EXPECT_TRUE(vek::test::exists(d + "/vksdfmt.tmp"));
                         // The tool waits for input by now.
                         std::this_thread::sleep_for(std::chrono::milliseconds(20));
                         kill(pid, g_signal);
                       }});
    EXPECT_FALSE(vek::test::exists(dir + "/vksdfmt.tmp")) << sig;
  }
}

TEST(Messages, WriteErrors) {
  TempDir parent;
  const std::string dir = parent.file("run");
  std::filesystem::create_directory(dir);
  // Writes to /dev/full fail as if the disk were full, while opening it succeeds.
  Ended full = run_in_steps(dir, {.out = "/dev/full", .first = "T\n", .rest = "text\n"});
  EXPECT_EQ(full.status, 1);
  EXPECT_EQ(full.err, message("file write error"));
  EXPECT_EQ(entries(dir), std::vector<std::string>{});

  // A reader that has gone is a write error too, with or without the work
  // file, not the end of the run by a signal.
  for (const char* option : {"-f", "-e"}) {
    TempDir here;
    vek::test::RunOptions gone;
    gone.cwd = here.path();
    // -f needs the work file and -e does not, so both ways of writing are tried against an output
    // that nobody reads.
    gone.output = vek::test::Output::ReaderGone;
    auto r = vek::test::run({vek::test::tool("vksdfmt"), option}, headings(3), gone);
    EXPECT_EQ(r.err, message("file write error")) << option;
    EXPECT_EQ(r.status, 1) << option;
    EXPECT_EQ(entries(here.path()), std::vector<std::string>{}) << option;
  }

  // A page that cannot take the place of what stands at its name.
  TempDir d;
  // A file cannot be renamed or written over a directory, so the second page fails after the first
  // is done.
  std::filesystem::create_directory(d.file("010200.html"));
  check_failure({"a directory named like a page", {"-x"}, headings(2), message("file creation error")},
                d.path());
  // The finished first page stays, and so does the directory. There is no index page and no work
  // file.
  EXPECT_EQ(entries(d.path()), (std::vector<std::string>{"010100.html", "010200.html"}));
  TempDir e;
  std::filesystem::create_directory(e.file("index.html"));
  // Here the sections' pages are free and only the index page's name is taken.
  check_failure({"the index page", {"-xe"}, headings(2), message("file creation error")}, e.path());
}

}  // namespace
