// The settings files: reading every value form and error, writing the rc
// file and colour sets byte for byte, the places of the rc file and path
// expansion.
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <filesystem>
#include <string>
#include <vector>

#include "tests/harness/harness.h"
#include "setup/paths.h"
#include "setup/rc_file.h"
#include "setup/settings.h"

namespace vek::setup {
namespace {

using vek::test::read_file;
using vek::test::TempDir;
using vek::test::write_file;

// EXPECT is used because ASSERT cannot return from a function with a result. A missing fixture
// therefore fails the test here, and the caller goes on with an empty string.
std::string fixture(const char* name) {
  auto f = read_file(std::string(VEK_TEST_SOURCE_DIR) + "/fixtures/" + name);
  EXPECT_TRUE(f) << name;
  return f.value_or("");
}

// Keys match in full: another spelling, or a name with its last letter missing, gives -1.
TEST(SettingsTable, HoldsTheFortyEightKeysInOrder) {
  EXPECT_EQ(kKeys.size(), 48u);
  EXPECT_STREQ(kKeys.front().name, "vedo-path");
  EXPECT_STREQ(kKeys.back().name, "vek-flags");
  EXPECT_EQ(find_key("form-barcolor"), kFormBarColor);
  EXPECT_EQ(find_key("form-barcolour"), -1);
  EXPECT_EQ(find_key("vek-flag"), -1);
}

// The second reset, without the argument, must bring back the home directory paths, so nothing of
// DOS mode may survive it.
TEST(SettingsTable, DosModeMovesTheWorkFilesToTheBaseDirectory) {
  Settings s;
  s.reset(true);
  EXPECT_STREQ(s.text(kVedoInput), "$VEDO/input");
  EXPECT_STREQ(s.text(kVedoVkrc), "$VEDO/vkrc");
  EXPECT_STREQ(s.text(kVedoHelp), "$VEDO/helpfile");
  s.reset();
  EXPECT_STREQ(s.text(kVedoErrlog), "~/.vedo/errors");
}

// The low four bits are the foreground and the next three the background, written foreground
// first: 0x1E is foreground 14 on background 1, "light-yellow/blue". Each case is converted to
// text and parsed back, so the two directions have to agree.
TEST(ColorText, NamesAndAttributesBothWays) {
  struct Case {
    Word attr;
    const char* text;
  } cases[] = {
      {0x1E, "light-yellow/blue"}, {0x07, "grey/black"},         {0x70, "black/grey"},
      {0x4B, "light-cyan/red"},    {0x59, "light-blue/magenta"}, {0x20, "black/green"},
  };
  for (const auto& c : cases) {
    char buf[24];
    color_text(buf, sizeof buf, c.attr);
    EXPECT_STREQ(buf, c.text);
    Word back = 0;
    EXPECT_TRUE(parse_color(c.text, back)) << c.text;
    EXPECT_EQ(back, c.attr) << c.text;
  }
  char buf[24];
  color_text(buf, sizeof buf, 0x9F);  // the blink bit is not written
  EXPECT_STREQ(buf, "light-grey/blue");
  Word attr;
  // Refused are unknown names, a missing half, a light background, which does not fit in three
  // bits, a capital letter and a trailing blank.
  for (const char* bad : {"pink/blue", "yellow", "yellow/light-blue", "Yellow/blue", "light-yellow/blue ",
                          "light-/blue", "yellow/"})
    EXPECT_FALSE(parse_color(bad, attr)) << bad;
}

struct ReadCase {
  const char* what;
  std::string file;
  ReadResult::Status status;
  int line;
};

// Goes through a real file, so that line splitting and line counting are tested together with the
// parsing. Settings absent from the text keep what s held before the call.
ReadResult read_text(const std::string& text, Settings& s) {
  TempDir d;
  write_file(d.file("rc"), text);
  return read_settings(d.file("rc").c_str(), s);
}

// An unquoted text runs to the end of its line, trailing blank included. A quoted one ends at the
// closing quote, and what follows is ignored; without a closing quote it takes the rest of the
// line. Blanks around "=" are optional, numbers may be decimal or hexadecimal, and a colour may be
// quoted.
TEST(RcFileReading, ValueForms) {
  Settings s;
  auto r = read_text(
      "# comment line\n"
      "\n"
      "vedo-path   =   \"/opt/my vedo\"\n"
      "vek-flags=-O -g \n"
      "vek-bindir = \"unclosed\n"
      "vek-libdir = \"lib\" trailing words\n"
      "edit-tabsize = 0x0C\n"
      "screen-columns = 0X40\n"
      "screen-rows = 30\n"
      "dos-flag = -1\n"
      "text-color = light-yellow/blue\n"
      "menu-color = \"black/grey\"\n"
      "frame-characters = \"12345678\"\n"
      "vek-tmpdir =\n",
      s);
  EXPECT_EQ(r.status, ReadResult::Ok);
  EXPECT_STREQ(s.text(kVedoPath), "/opt/my vedo");
  EXPECT_STREQ(s.text(kVekFlags), "-O -g ");
  EXPECT_STREQ(s.text(kVekBindir), "unclosed");
  EXPECT_STREQ(s.text(kVekLibdir), "lib");
  EXPECT_EQ(s.number(kEditTabsize), 12);
  EXPECT_EQ(s.number(kScreenColumns), 64);
  EXPECT_EQ(s.number(kScreenRows), 30);
  // Numbers are kept as unsigned 16-bit words, so -1 reads back as 0xFFFF.
  EXPECT_EQ(s.number(kDosFlag), 0xFFFF);
  EXPECT_EQ(s.number(kTextColor), 0x1E);
  EXPECT_EQ(s.number(kMenuColor), 0x70);
  EXPECT_STREQ(s.text(kFrameCharacters), "123456");  // cut to its size
  EXPECT_STREQ(s.text(kVekTmpdir), "");
  EXPECT_STREQ(s.text(kVekClassdir), "$VEKDIR/classes");  // untouched
}

// The carriage return must not become part of a value: "red/green" followed by one would otherwise
// fail to parse as a colour.
TEST(RcFileReading, CrLfLinesAndCutTexts) {
  Settings s;
  std::string long_flags(300, 'f');
  auto r = read_text("# made on DOS\r\n\r\nhotkey-color = red/green\r\nvek-flags = " + long_flags +
                         "\r\nvek-target = \"" + std::string(600, 't') + "\"\r\nexpert-mode = 1\r\n",
                     s);
  EXPECT_EQ(r.status, ReadResult::Ok);
  // Red is 4 and green is 2, with the background in the high digit, which gives 0x24.
  EXPECT_EQ(s.number(kHotkeyColor), 0x24);
  EXPECT_EQ(std::string(s.text(kVekFlags)), std::string(127, 'f'));
  // The rest of a line longer than any setting line is not a line of its own.
  EXPECT_EQ(std::string(s.text(kVekTarget)), std::string(127, 't'));
  // Comes after the 600-character value, so it shows that reading resumed at the right line.
  EXPECT_EQ(s.number(kExpertMode), 1);
}

TEST(RcFileReading, ErrorsGiveTheirLineNumber) {
  const ReadCase cases[] = {
      {"misspelled key", "# rc\n\nvek-bindir = x\nvek-libdri = y\n", ReadResult::BadLine, 4},
      {"missing =", "text-color light-yellow/blue\n", ReadResult::BadLine, 1},
      {"key glued to a value", "vek-flags-O\n", ReadResult::BadLine, 1},
      {"bad colour", "\n\ntext-color = yellow/pink\n", ReadResult::BadLine, 3},
      {"light background", "text-color = yellow/light-blue\n", ReadResult::BadLine, 1},
      {"line counted after a long one", "vek-flags = " + std::string(700, 'x') + "\nbogus = 1\n",
       ReadResult::BadLine, 2},
      {"CR LF lines counted", "# a\r\n\r\nnope = 1\r\n", ReadResult::BadLine, 3},
  };
  for (const auto& c : cases) {
    Settings s;
    auto r = read_text(c.file, s);
    EXPECT_EQ(r.status, c.status) << c.what;
    EXPECT_EQ(r.line, c.line) << c.what;
  }
  // A file that cannot be opened has its own status, distinct from a bad line.
  Settings s;
  EXPECT_EQ(read_settings("/nonexistent/vedo.rc", s).status, ReadResult::CannotOpen);
}

// Values are stored as the lines are read and are not taken back on an error: the line before the
// bad one has taken effect, the one after it has not.
TEST(RcFileReading, StopsAtTheBadLine) {
  Settings s;
  auto r = read_text("vek-bindir = before\nvek-bindr = x\nvek-libdir = after\n", s);
  EXPECT_EQ(r.status, ReadResult::BadLine);
  EXPECT_STREQ(s.text(kVekBindir), "before");
  EXPECT_STREQ(s.text(kVekLibdir), "$VEKDIR/lib");
}

// Compares whole files with the fixtures, so a change to a default, the key order or the layout of
// the output needs the fixtures changed too.
TEST(RcFileWriting, DefaultsInFullAndColorSetsWithTheirKeys) {
  TempDir d;
  Settings s;
  ASSERT_TRUE(write_settings(d.file("vedo.rc"), s, FileKind::Config));
  EXPECT_EQ(read_file(d.file("vedo.rc")), fixture("defaults.rc"));
  ASSERT_TRUE(write_settings(d.file("x.cs"), s, FileKind::ColorSet));
  EXPECT_EQ(read_file(d.file("x.cs")), fixture("defaults.cs"));
}

TEST(RcFileWriting, WhatIsWrittenReadsBackUnchanged) {
  TempDir d;
  Settings s;
  s.set_text(kVedoPath, "/home/u/my vedo");
  s.set_text(kFrameCharacters, kIbmFrame);
  s.set_text(kVekTarget, "l");
  s.set_number(kDosFlag, 0xFFFF);
  // 0x8C is 0x80 for blink plus 0x0C, so "light-red/black" is written and 0x0C comes back.
  s.set_number(kFboxHighColor, 0x8C);  // blink is dropped
  ASSERT_TRUE(write_settings(d.file("rc"), s, FileKind::Config));
  std::string text = *read_file(d.file("rc"));
  EXPECT_NE(text.find("vedo-path = \"/home/u/my vedo\"\n"), std::string::npos);
  EXPECT_NE(text.find("dos-flag = -1\n"), std::string::npos);
  EXPECT_NE(text.find("fbox-highcolor = light-red/black\n"), std::string::npos);
  Settings back;
  ASSERT_EQ(read_settings(d.file("rc").c_str(), back).status, ReadResult::Ok);
  // Compares both the text and the number of every key, whichever kind it is, so a value that
  // strays into another key is noticed as well.
  for (size_t k = 0; k < kKeyCount; ++k) {
    Key key = static_cast<Key>(k);
    EXPECT_STREQ(back.text(key), s.text(key)) << kKeys[k].name;
    EXPECT_EQ(back.number(key), k == kFboxHighColor ? 0x0C : s.number(key)) << kKeys[k].name;
  }
}

// The flags are set before saving but must not be in the file: the settings that load it keep
// their own empty default.
TEST(RcFileWriting, AColorSetChangesOnlyItsKeys) {
  TempDir d;
  Settings s;
  s.set_number(kFormColor, 0x1F);
  s.set_text(kVekFlags, "-x");
  ASSERT_TRUE(write_settings(d.file("a.cs"), s, FileKind::ColorSet));
  Settings other;
  ASSERT_EQ(read_settings(d.file("a.cs").c_str(), other).status, ReadResult::Ok);
  EXPECT_EQ(other.number(kFormColor), 0x1F);
  EXPECT_STREQ(other.text(kVekFlags), "");
}

// A save that fails half-way leaves the file that was there, and no
// temporary file beside it.
TEST(RcFileWriting, AFailedSaveKeepsThePreviousFile) {
  TempDir d;
  const std::string target = d.file("vedo.rc");
  write_file(target, "# the old file\n");
  // The size limit is set in a child process because it would otherwise stay in force for the
  // tests that follow.
  pid_t pid = fork();
  ASSERT_GE(pid, 0);
  if (pid == 0) {
    // Going over the limit raises SIGXFSZ, which ends the process by default. Ignored, it leaves
    // the write to fail with an error that write_settings can report.
    std::signal(SIGXFSZ, SIG_IGN);
    rlimit small{200, 200};  // the header fits, the settings do not
    setrlimit(RLIMIT_FSIZE, &small);
    Settings s;
    // The exit status is 0 when the save reports failure, as it should here. _exit skips the
    // destructors and exit handlers, so the child does not clean up or print on behalf of the test
    // process.
    _exit(write_settings(target, s, FileKind::Config) ? 1 : 0);
  }
  int status = 0;
  waitpid(pid, &status, 0);
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 0) << "the save must report its failure";
  EXPECT_EQ(read_file(target), "# the old file\n");
  std::vector<std::string> left;
  // Lists the whole directory, so a leftover temporary file is found whatever its name.
  for (const auto& e : std::filesystem::directory_iterator(d.path())) left.push_back(e.path().filename());
  EXPECT_EQ(left, std::vector<std::string>{"vedo.rc"});

  // With no directory to write into, the save fails as well.
  Settings s;
  EXPECT_FALSE(write_settings(d.file("missing/vedo.rc"), s, FileKind::Config));
}

// The places of the rc file, from the current directory.
TEST(RcFilePlaces, LocalThenHomeThenInstallation) {
  TempDir d;
  std::filesystem::create_directories(d.file("home/.vedo"));
  // The local rc file is looked up by a relative name, so the test has to move into its own
  // directory. The old one is put back at the end because the whole process shares it.
  auto cwd = std::filesystem::current_path();
  std::filesystem::current_path(d.path());
  Environment unix{"/opt/vek", d.file("home"), false};
  Environment dos{"/opt/vek", d.file("home"), true};

  // The files are created from the last place searched to the first, so each new one must take
  // over from the one before. The installation path is returned even though no file exists there.
  EXPECT_EQ(rc_file_to_read(unix), "/opt/vek/vedo.rc");  // no rc file anywhere
  write_file(d.file("home/.vedo/rc"), "");
  EXPECT_EQ(rc_file_to_read(unix), d.file("home/.vedo/rc"));
  // DOS mode does not look in the home directory, so the file just created changes nothing for it.
  EXPECT_EQ(rc_file_to_read(dos), "/opt/vek/vedo.rc");
  write_file(d.file("vedo.rc"), "");
  EXPECT_EQ(rc_file_to_read(unix), "vedo.rc");
  EXPECT_EQ(rc_file_to_read(dos), "vedo.rc");

  // The default place does not depend on which files exist: the local vedo.rc, which wins for
  // reading, is passed over here.
  EXPECT_EQ(default_rc_file(unix), d.file("home/.vedo/rc"));
  EXPECT_EQ(default_rc_file(dos), "/opt/vek/vedo.rc");
  std::filesystem::current_path(cwd);
}

// A prefix counts only at the start of a path and only as a whole component: "$VEKDIR" in the
// middle, "$VEKDIRx" and "~user" stay as they are. "$VEDO" is replaced by the vedo-path setting,
// whose own prefix is then expanded: with "~/vedo", "$VEDO/" becomes "~/vedo/" and then
// "/home/u/vedo/". A base that names itself is put in once and not expanded again, so the
// expansion ends.
TEST(PathExpansion, Prefixes) {
  Environment env{"/opt/vek", "/home/u", false};
  Settings s;
  struct Case {
    const char* base;  // vedo-path
    const char* path;
    const char* expanded;
  } cases[] = {
      {"$VEKDIR/vedo", "~/.vedo/input", "/home/u/.vedo/input"},
      {"$VEKDIR/vedo", "$VEDO/helpfile", "/opt/vek/vedo/helpfile"},
      {"~/vedo", "$VEDO/", "/home/u/vedo/"},
      {"$VEKDIR/vedo", "$VEKDIR/bin", "/opt/vek/bin"},
      {"$VEKDIR/vedo", "$VEDO/x/$VEKDIR/y", "/opt/vek/vedo/x/$VEKDIR/y"},
      {"$VEKDIR/vedo", "/abs/path", "/abs/path"},
      {"$VEKDIR/vedo", "~user/x", "~user/x"},
      {"$VEKDIR/vedo", "$VEKDIRx/y", "$VEKDIRx/y"},
      {"$VEDO/loop", "$VEDO/x", "$VEDO/loop/x"},  // the base names itself
  };
  for (const auto& c : cases) {
    s.set_text(kVedoPath, c.base);
    EXPECT_EQ(expand(c.path, s, env), c.expanded) << c.path << " with " << c.base;
  }
  // With no home directory given, "~" is replaced by nothing and the rest of the path remains.
  Environment bare;
  EXPECT_EQ(expand("~/x", s, bare), "/x");
}

}  // namespace
}  // namespace vek::setup
